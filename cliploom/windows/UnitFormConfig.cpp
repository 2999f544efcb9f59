/*
 * Builds the save settings dialog in code. ShowSettings records the mode and the source paths, and
 * PrepareSettings resets the fields for that mode. The convert button checks the choice before it
 * ends the modal loop with kConvert. In a joint save the target is a file, the size is forced on,
 * and the extension follows the checked format. In an individual save the target is a folder with
 * a trailing delimiter. The size fields are pulled into 100 to 2000 before they are read.
 */
#include "cliploom/windows/UnitFormConfig.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

#include "common/PathNames.h"
#include "common/SameFile.h"
#include "common/SelectFolder.h"
#include "platform/prompts/Prompts.h"
#include "platform/system/ShellFolders.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/WindowStyle.h"

namespace cliploom {
namespace {

// The size fields' range; a field's value is clamped to it when its text is interpreted.
constexpr int kSizeMinimum = 100;
constexpr int kSizeMaximum = 2000;

// A size field that takes any number of up to four digits while it is
// typed, and pulls it into its range (text that is no number to the
// minimum) when the value is read.
class SizeSpinBox final : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

  // Example: "12" is Intermediate, since it may still grow to 120, and "2500" is Intermediate
  // until corrected. "12345", "-5" or "abc" are refused as typed.
  QValidator::State validate(QString& text, int&) const override {
    if (text.isEmpty()) return QValidator::Intermediate;
    bool number = false;
    const int value = text.toInt(&number);
    if (!number || text.size() > 4 || value < 0) return QValidator::Invalid;
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
  }

  void fixup(QString& text) const override {
    bool number = false;
    const int value = text.toInt(&number);
    // Example: "2500" becomes "2000", "50" becomes "100", and text that is no number becomes the
    // minimum, "100".
    text = QString::number(number ? std::clamp(value, minimum(), maximum()) : minimum());
  }
};

QSpinBox* SizeField(int value, const QRect& geometry, QWidget* parent) {
  auto* field = new SizeSpinBox(parent);
  // The range is set before the value, so the starting 640 and 480 are not clipped by QSpinBox's
  // default range of 0 to 99.
  field->setRange(kSizeMinimum, kSizeMaximum);
  field->setValue(value);
  field->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  field->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  field->setGeometry(geometry);
  return field;
}

}  // namespace

TFormConfig::TFormConfig(platform::Prompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts) {
  setWindowTitle(QStringLiteral("出力設定"));
  // Fixed at 493 by 181 to match the geometries below; the flags leave only a title and a close
  // box.
  platform::MakeFixedWindow(*this, QSize(493, 181));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);
  CreateControls();
  ConnectHandlers();
  FormCreate();
}

void TFormConfig::CreateControls() {
  GBSavePath = new QGroupBox(QStringLiteral("保存先"), this);
  GBSavePath->setGeometry(8, 8, 473, 49);
  EditSavePath = new QLineEdit(GBSavePath);
  EditSavePath->setGeometry(8, 16, 409, 20);
  EditSavePath->setReadOnly(true);
  BtnSelSavePath = new QPushButton(QStringLiteral("参照"), GBSavePath);
  BtnSelSavePath->setGeometry(424, 14, 41, 25);

  GBMovSize = new QGroupBox(QStringLiteral("動画サイズ"), this);
  GBMovSize->setGeometry(8, 64, 185, 73);
  CBChangeMovSize = new QCheckBox(QStringLiteral("サイズを指定する"), GBMovSize);
  CBChangeMovSize->setGeometry(8, 16, 121, 17);
  LblMovWidth = new QLabel(QStringLiteral("幅"), GBMovSize);
  LblMovWidth->setGeometry(8, 42, 12, 12);
  SEMovWidth = SizeField(640, QRect(24, 38, 57, 21), GBMovSize);
  LblMovHeight = new QLabel(QStringLiteral("高さ"), GBMovSize);
  LblMovHeight->setGeometry(88, 42, 21, 12);
  SEMovHeight = SizeField(480, QRect(112, 38, 57, 21), GBMovSize);

  GBMovType = new QGroupBox(QStringLiteral("動画形式"), this);
  GBMovType->setGeometry(200, 64, 281, 73);
  RBMPG = new QRadioButton(QStringLiteral("MPG"), GBMovType);
  RBMPG->setGeometry(8, 31, 65, 17);
  RBMPG->setChecked(true);
  RBMP4 = new QRadioButton(QStringLiteral("MP4"), GBMovType);
  RBMP4->setGeometry(108, 31, 65, 17);
  RBFLV = new QRadioButton(QStringLiteral("FLV"), GBMovType);
  RBFLV->setGeometry(208, 31, 65, 17);

  BtnConvert = new QPushButton(QStringLiteral("変換開始"), this);
  BtnConvert->setGeometry(312, 144, 75, 25);
  BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  BtnCancel->setGeometry(400, 144, 75, 25);
  // Neither button is pressed by Enter unless it has the focus.
  for (QPushButton* button : {BtnSelSavePath, BtnConvert, BtnCancel}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  setTabOrder(EditSavePath, BtnSelSavePath);
  setTabOrder(BtnSelSavePath, CBChangeMovSize);
  setTabOrder(CBChangeMovSize, SEMovWidth);
  setTabOrder(SEMovWidth, SEMovHeight);
  // All three formats in a row: Tab visits only the checked one.
  setTabOrder(SEMovHeight, RBMPG);
  setTabOrder(RBMPG, RBMP4);
  setTabOrder(RBMP4, RBFLV);
  setTabOrder(RBFLV, BtnConvert);
  setTabOrder(BtnConvert, BtnCancel);
}

void TFormConfig::ConnectHandlers() {
  const auto onClick = [this](QAbstractButton* button, void (TFormConfig::*handler)()) {
    // Every click runs through ConnectGuarded with the dialog's prompts; the three format buttons
    // share one handler.
    platform::ConnectGuarded(prompts_, button, &QAbstractButton::clicked, this, handler);
  };
  onClick(BtnSelSavePath, &TFormConfig::BtnSelSavePathClick);
  onClick(CBChangeMovSize, &TFormConfig::CBChangeMovSizeClick);
  onClick(RBMPG, &TFormConfig::RBMovTypeClick);
  onClick(RBMP4, &TFormConfig::RBMovTypeClick);
  onClick(RBFLV, &TFormConfig::RBMovTypeClick);
  onClick(BtnConvert, &TFormConfig::BtnConvertClick);
  onClick(BtnCancel, &TFormConfig::BtnCancelClick);
}

void TFormConfig::FormCreate() { DesktopDir = platform::DesktopFolder(); }

int TFormConfig::ShowSettings(bool joint, const QStringList& sorceMovList) {
  JointMode = joint;
  // The source list is kept only for a joint save, the one mode whose checks read it.
  SorceMovList = joint ? sorceMovList : QStringList();
  PrepareSettings();
  platform::CenterWindow(*this, parentWidget());
  const int result = exec();
  // Any result other than kConvert is reported as kCancel.
  return result == kConvert ? kConvert : kCancel;
}

void TFormConfig::PrepareSettings() {
  EditSavePath->clear();
  // A joint save always sets a size, so the box is checked and locked; an individual save unlocks
  // it and leaves it unchecked.
  CBChangeMovSize->setChecked(JointMode);
  CBChangeMovSize->setEnabled(!JointMode);
  // A joint save proposes a file with a default name on the desktop, and RBMovTypeClick below adds
  // the checked format's extension. An individual save proposes the desktop folder itself.
  EditSavePath->setText(JointMode ? DesktopDir + QStringLiteral("新しい動画") : DesktopDir);
  SetSizeFieldsEnabled();
  RBMovTypeClick();
}

void TFormConfig::CBChangeMovSizeClick() { SetSizeFieldsEnabled(); }

void TFormConfig::SetSizeFieldsEnabled() {
  SEMovWidth->setEnabled(CBChangeMovSize->isChecked());
  SEMovHeight->setEnabled(CBChangeMovSize->isChecked());
}

void TFormConfig::RBMovTypeClick() {
  // Only a joint save's file path carries an extension, so a folder path or blank text is left
  // alone.
  if (!JointMode || EditSavePath->text().trimmed().isEmpty()) return;
  EditSavePath->setText(
      common::ReplaceExtension(EditSavePath->text(), MovTypeExtension(GetMovType())));
}

void TFormConfig::BtnSelSavePathClick() {
  if (JointMode) {
    QString filter = QStringLiteral("動画ファイル|*.mpg;*.mpeg");
    QString extension = QStringLiteral(".mpg");
    if (!RBMPG->isChecked() && RBMP4->isChecked()) {
      filter = QStringLiteral("動画ファイル|*.mp4");
      extension = QStringLiteral(".mp4");
    } else if (!RBMPG->isChecked() && RBFLV->isChecked()) {
      filter = QStringLiteral("動画ファイル|*.flv");
      extension = QStringLiteral(".flv");
    }
    // A cancelled dialog returns nothing and leaves the path as it was.
    if (const std::optional<QString> file =
            prompts_.SaveFile(filter, extension, EditSavePath->text())) {
      EditSavePath->setText(*file);
    }
    return;
  }
  QString folder;
  if (common::SelectFolder(prompts_, QStringLiteral("保存先を選択してください"), QString(),
                           folder)) {
    // The chosen folder is stored with a trailing delimiter; a cancelled choice leaves the text as
    // it was.
    EditSavePath->setText(common::WithTrailingDelimiter(folder));
  }
}

void TFormConfig::BtnConvertClick() {
  // Sizes typed outside the range are pulled into it, as when the field
  // loses the focus.
  SEMovWidth->interpretText();
  SEMovHeight->interpretText();
  const QString title = QCoreApplication::applicationName();
  const QString path = EditSavePath->text();
  // Cleared before the checks and set again only when all of them pass, so every early return
  // leaves it false.
  CloseAllowed = false;
  if (path.trimmed().isEmpty()) {
    prompts_.ShowMessage(QStringLiteral("保存先を設定してください"), title,
                         platform::PromptIcon::None);
    return;
  }
  // An individual save skips the checks below; only the blank test above applies to it.
  if (JointMode) {
    // Each source is compared with the target through IsSameFile. A match stops the save before
    // the existing-file step below could delete it.
    for (const QString& source : SorceMovList) {
      if (common::IsSameFile(path, source)) {
        prompts_.ShowMessage(
            QStringLiteral("変換元動画リストにあるファイルを上書きすることはできません"), title,
            platform::PromptIcon::None);
        return;
      }
    }
    if (QFileInfo(path).isDir()) {
      prompts_.ShowMessage(path + QStringLiteral("はフォルダのため、保存先のファイルにできません"),
                           title, platform::PromptIcon::None);
      return;
    }
    if (QFile::exists(path)) {
      if (!prompts_.AskYesNo(common::FileNamePart(path) +
                                 QStringLiteral("は既に存在します。\n上書きしてよろしいですか？"),
                             QStringLiteral("確認"), platform::PromptIcon::None)) {
        return;
      }
      // An agreed overwrite deletes the old file here, before the dialog returns kConvert.
      QFile::remove(path);
    }
  }
  CloseAllowed = true;
  done(kConvert);
}

void TFormConfig::BtnCancelClick() {
  CloseAllowed = true;
  done(kCancel);
}

// The close box and any other reject go through the cancel handler, so they end the showing with
// kCancel.
void TFormConfig::reject() { BtnCancelClick(); }

void TFormConfig::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Esc is swallowed so that QDialog never turns it into a reject.
    event->accept();
    return;
  }
  // When PressFocusedButton reports that it used the key, QDialog never sees it, so Enter cannot
  // fire a default button.
  if (platform::PressFocusedButton(*this, *event)) return;
  QDialog::keyPressEvent(event);
}

QString TFormConfig::GetSavePath() const { return EditSavePath->text(); }
bool TFormConfig::GetChangeSize() const { return CBChangeMovSize->isChecked(); }
int TFormConfig::GetMovWidth() const { return SEMovWidth->value(); }
int TFormConfig::GetMovHeight() const { return SEMovHeight->value(); }

TMovType TFormConfig::GetMovType() const {
  if (RBMPG->isChecked()) return TMovType::mtMPG;
  if (RBMP4->isChecked()) return TMovType::mtMP4;
  if (RBFLV->isChecked()) return TMovType::mtFLV;
  // With no button checked, the format falls back to MPG.
  return TMovType::mtMPG;
}

}  // namespace cliploom
