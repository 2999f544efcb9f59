#pragma once

#include <QFileIconProvider>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

class QFileDialog;

namespace platform {

// File types in the file dialogs' type column in Japanese ("フォルダー",
// "VOB ファイル"), where Qt's own translation has none.
class JapaneseFileTypes final : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override;
};

// Modification dates in the file dialogs in the program's locale (Japanese):
// Qt's file model writes them in the system's locale.
class JapaneseDates : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// What the file dialogs keep while the program runs: the size the user left
// them at, and the folder a file was last opened from.
class FileDialogMemory {
 public:
  // A size at which the detail view's name, size, type and date columns
  // show whole texts at the default font.
  static constexpr QSize kFirstSize{900, 560};
  static constexpr int kPlacesWidth = 170;

  // Sizes `dialog` as last left and shows types and dates in Japanese.
  void Prepare(QFileDialog& dialog);
  // Where opening starts: the folder last opened from, `initialDir` the
  // first time.
  QString OpenFolder(const QString& initialDir) const;
  // Keeps the size of `dialog`; after a file was opened, its folder too.
  void Remember(const QFileDialog& dialog);
  void RememberOpened(const QString& file);

 private:
  QSize size_ = kFirstSize;
  QString lastOpenFolder_;
  JapaneseFileTypes types_;
  JapaneseDates dates_;
};

}  // namespace platform
