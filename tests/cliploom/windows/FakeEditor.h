#pragma once

// The editor's main window over a fake media device, with the fake converter
// as its lib/ffmpeg and its working folder in a temporary cache.

#include <gtest/gtest.h>

#include <QFile>
#include <QTableWidget>

#include "cliploom/windows/UnitFormMain.h"
#include "tests/support/Converters.h"
#include "tests/support/FakeMediaDevice.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TemporaryCache.h"

namespace testing_support {

class FakeEditor : public ::testing::Test {
 protected:
  FakeEditor() {
    InstallFakeConverter(programs.Path());
    window->MovieUtility->SetConverterFolder(programs.Path());
    device.length = 60000;
  }

  // Loads `path` into the preview through the source list.
  void Load(const QString& path) {
    window->AddSorceMov(path);
    window->LVSorceMov->selectRow(window->LVSorceMov->rowCount() - 1);
    window->LVSorceMovDblClick();
  }

  // Adds the range as a candidate whose thumbnail the fake converter makes
  // from a picture of one colour.
  void AddCandidate(int start, int end, QRgb colour = qRgb(0, 0, 255)) {
    const ScopedEnvironment script(
        "FAKE_CONVERTER_SCRIPT", "log:" + runLog.toUtf8() + "\n" + FakeJpegStep({32, 24}, colour));
    window->CutStartPos = start;
    window->CutEndPos = end;
    window->pngBtnMovCut->click();
  }

  QStringList ShownTexts() const {
    QStringList texts;
    for (const ShownPrompt& shown : prompts.Shown()) texts << shown.text;
    return texts;
  }

  TemporaryCache cacheHome;
  TempFolder programs;
  const QString runLog = programs("runs.log");
  ScriptedPrompts prompts;
  FakeMediaDevice::State device;
  std::unique_ptr<cliploom::TFormMain> window =
      std::make_unique<cliploom::TFormMain>(prompts, std::make_unique<FakeMediaDevice>(device));
};

}  // namespace testing_support
