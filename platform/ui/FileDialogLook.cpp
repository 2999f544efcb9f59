#include "platform/ui/FileDialogLook.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QSplitter>
#include <QTreeView>

namespace platform {

QString JapaneseFileTypes::type(const QFileInfo& info) const {
  if (info.isDir()) return QStringLiteral("フォルダー");
  const QString suffix = info.suffix();
  if (suffix.isEmpty()) return QStringLiteral("ファイル");
  return suffix.toUpper() + QStringLiteral(" ファイル");
}

void JapaneseDates::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The model's fourth column is the modification date.
  const auto* files = qobject_cast<const QFileSystemModel*>(index.model());
  if (files && index.column() == 3) {
    option->text = QLocale().toString(files->lastModified(index), QLocale::ShortFormat);
  }
}

void FileDialogMemory::Prepare(QFileDialog& dialog) {
  // Our own sizing and type names need Qt's dialog, not the desktop's.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&types_);
  dialog.setItemDelegate(&dates_);
  dialog.resize(size_);
  // The detail view's name takes what the others leave; size, type and date
  // are as wide as their texts. The places beside it show their names whole.
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column) {
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
  }
  if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"))) {
    splitter->setSizes({kPlacesWidth, size_.width() - kPlacesWidth});
  }
}

QString FileDialogMemory::OpenFolder(const QString& initialDir) const {
  return lastOpenFolder_.isEmpty() ? initialDir : lastOpenFolder_;
}

void FileDialogMemory::Remember(const QFileDialog& dialog) { size_ = dialog.size(); }

void FileDialogMemory::RememberOpened(const QString& file) {
  lastOpenFolder_ = QFileInfo(file).absolutePath();
}

}  // namespace platform
