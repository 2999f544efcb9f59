/*
 * Tests StartProgram with a SingleInstanceLock in a temporary folder and scripted prompts. The
 * first start must succeed, set the application name and give Qt's standard dialog buttons
 * Japanese texts. A second start with a lock of the same name in the same folder must return false
 * after showing exactly one message.
 */
#include "platform/ui/ProgramStart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "platform/system/SingleInstance.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(ProgramStart, QtsOwnTextsAreJapaneseAndASecondStartSaysSo) {
  testing_support::TempFolder locks;
  testing_support::ScriptedPrompts prompts;
  platform::SingleInstanceLock first(QStringLiteral("PROGRAM_START_TEST"), locks.Path());
  // The first lock is free, so this start takes it; it stays held for the rest of the test.
  ASSERT_TRUE(platform::StartProgram(QStringLiteral("ClipLoom"), first, prompts,
                                     QStringLiteral("ClipLoom")));
  EXPECT_EQ(QApplication::applicationName(), "ClipLoom");
  QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
  EXPECT_TRUE(buttons.button(QDialogButtonBox::Yes)->text().contains("はい"));
  EXPECT_TRUE(buttons.button(QDialogButtonBox::No)->text().contains("いいえ"));
  EXPECT_TRUE(buttons.button(QDialogButtonBox::Cancel)->text().contains("キャンセル"));

  platform::SingleInstanceLock second(QStringLiteral("PROGRAM_START_TEST"), locks.Path());
  // Announces to ScriptedPrompts the one message the refused start is to show.
  prompts.ExpectMessage();
  EXPECT_FALSE(platform::StartProgram(QStringLiteral("ClipLoom"), second, prompts,
                                      QStringLiteral("ClipLoom")));
  ASSERT_EQ(prompts.Shown().size(), 1u);
  EXPECT_EQ(prompts.Shown()[0].text, "既に起動しています");
}

}  // namespace
