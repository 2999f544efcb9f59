#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/prompts/Prompts.h"
#include "platform/ui/FileDialogLook.h"

namespace platform {

// Shows every prompt modally over the active window (or `owner` when set).
// The file dialogs keep their size, and opening its last folder, while the
// program runs.
class QtPrompts final : public Prompts {
 public:
  void SetOwner(QWidget* owner) { owner_ = owner; }

  void ShowMessage(const QString& text, const QString& caption, PromptIcon icon) override;
  bool AskYesNo(const QString& text, const QString& caption, PromptIcon icon) override;
  std::optional<QString> OpenFile(const QString& filter, const QString& initialDir,
                                  const QString& fileName) override;
  std::optional<QString> SaveFile(const QString& filter, const QString& defaultSuffix,
                                  const QString& fileName) override;
  std::optional<QString> ChooseFolder(const QString& caption, const QString& root,
                                      const QString& selected) override;

 private:
  QWidget* Parent() const;

  QPointer<QWidget> owner_;
  FileDialogMemory dialogs_;
};

// Translates a filter "desc|a;b|desc2|c" into the toolkit's form
// "desc (a b);;desc2 (c)". Empty patterns (a trailing ";") are dropped.
QString ToolkitFileFilter(const QString& filter);

}  // namespace platform
