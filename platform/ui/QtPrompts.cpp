/*
 * Turns the program's prompts into Qt message boxes and file dialogs, each run modally with exec
 * over Parent(). Message boxes get their icon mapped from PromptIcon and are widened so their
 * caption fits. The three file prompts share one pattern: dialogs_.Prepare before exec,
 * dialogs_.Remember after it whether or not the user accepted, and nullopt for a cancel or an
 * empty selection. Filters arrive as "desc|patterns" pairs and go through ToolkitFileFilter first.
 */
#include "platform/ui/QtPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

namespace platform {
namespace {

QMessageBox::Icon ToolkitIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Information:
      return QMessageBox::Information;
    case PromptIcon::Warning:
      return QMessageBox::Warning;
    case PromptIcon::Question:
      return QMessageBox::Question;
    case PromptIcon::Error:
      return QMessageBox::Critical;
    case PromptIcon::None:
      break;
  }
  // PromptIcon::None breaks out of the switch and lands here, giving a box without an icon.
  return QMessageBox::NoIcon;
}

// The description without a pattern list of its own at its end
// ("動画ファイル(*.VOB)" -> "動画ファイル"): the toolkit shows the patterns
// after it anyway.
QString WithoutOwnPatterns(const QString& description) {
  // Only a trailing bracket holding a "*" is removed, with the spaces around it, so "ディスク(DVD)"
  // keeps its bracket while "動画ファイル (*.VOB) " becomes "動画ファイル".
  static const QRegularExpression ownPatterns(QStringLiteral("\\s*\\([^()]*\\*[^()]*\\)\\s*$"));
  return QString(description).remove(ownPatterns);
}

// The window manager cuts a caption wider than its box ("Cli… m"): the box
// is made wide enough for its caption, with room for the title bar's icon
// and buttons.
void FitCaption(QMessageBox& box) {
  // Worked number: a caption 200 pixels wide asks for 200 * 5 / 4 + 160 = 410 pixels; the spacer
  // spans every column in a new bottom row, so it acts as a lower bound on the box's width.
  constexpr int kTitleBarExtras = 160;
  auto* layout = qobject_cast<QGridLayout*>(box.layout());
  if (!layout) return;
  const int width =
      box.fontMetrics().horizontalAdvance(box.windowTitle()) * 5 / 4 + kTitleBarExtras;
  layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  layout->rowCount(), 0, 1, layout->columnCount());
}

}  // namespace

QString ToolkitFileFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList entries;
  // Pieces are read in pairs, description then patterns, so an odd last piece is dropped.
  // "動画(*.VOB)|*.vob;*.mpg;" gives "動画 (*.vob *.mpg)", and an empty filter gives one piece, no
  // entry and an empty string.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    entries << WithoutOwnPatterns(parts[i]) + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return entries.join(QStringLiteral(";;"));
}

QWidget* QtPrompts::Parent() const {
  // owner_ is a QPointer, so a deleted owner reads as null and the active window is used; that may
  // be null too, leaving the prompt without a parent.
  if (owner_) return owner_;
  return QApplication::activeWindow();
}

void QtPrompts::ShowMessage(const QString& text, const QString& caption, PromptIcon icon) {
  QMessageBox box(ToolkitIcon(icon), caption, text, QMessageBox::Ok, Parent());
  FitCaption(box);
  box.exec();
}

bool QtPrompts::AskYesNo(const QString& text, const QString& caption, PromptIcon icon) {
  QMessageBox box(ToolkitIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, Parent());
  FitCaption(box);
  // Escape answers No, so false means any answer but Yes.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompts::OpenFile(const QString& filter, const QString& initialDir,
                                           const QString& fileName) {
  QFileDialog dialog(Parent(), QString(), dialogs_.OpenFolder(initialDir),
                     ToolkitFileFilter(filter));
  dialogs_.Prepare(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!fileName.isEmpty()) dialog.selectFile(fileName);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Remember runs before the early return so a cancelled dialog is remembered as well;
  // RememberOpened only sees an accepted path.
  dialogs_.Remember(dialog);
  if (!accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  dialogs_.RememberOpened(dialog.selectedFiles().constFirst());
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPrompts::SaveFile(const QString& filter, const QString& defaultSuffix,
                                           const QString& fileName) {
  const QFileInfo wanted(fileName);
  // "/a/b/c.mpg" opens the dialog in "/a/b" with "c.mpg" preselected; an empty name opens the home
  // folder.
  QFileDialog dialog(Parent(), QString(), fileName.isEmpty() ? QDir::homePath() : wanted.path(),
                     ToolkitFileFilter(filter));
  dialogs_.Prepare(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Overwriting is decided by the caller, not by the dialog.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(defaultSuffix);
  if (!fileName.isEmpty()) dialog.selectFile(wanted.fileName());
  const bool accepted = dialog.exec() == QDialog::Accepted;
  dialogs_.Remember(dialog);
  if (!accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPrompts::ChooseFolder(const QString& caption, const QString& root,
                                               const QString& selected) {
  // The start folder is `selected`, else `root`, else the home folder.
  QFileDialog dialog(Parent(), caption,
                     selected.isEmpty() ? (root.isEmpty() ? QDir::homePath() : root) : selected);
  dialogs_.Prepare(dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::LookIn, caption);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  dialogs_.Remember(dialog);
  if (!accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString folder = dialog.selectedFiles().constFirst();
  if (!QFileInfo(folder).isDir()) return std::nullopt;
  // Both sides are cleaned first, so "." and ".." steps are resolved before the prefix test:
  // "/media/dvd/sub/.." counts as inside root "/media/dvd".
  if (!root.isEmpty() && !QDir::cleanPath(folder).startsWith(QDir::cleanPath(root))) {
    return std::nullopt;
  }
  return folder;
}

}  // namespace platform
