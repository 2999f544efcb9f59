#pragma once

// The output settings dialog: where a save job writes, at what size and in
// which format. Created hidden at start and shown modally before each save;
// the caller reads the choices through the getters when it returns 1.

#include <QDialog>
#include <QStringList>

#include "cliploom/core/MovType.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace platform {
class Prompts;
}

namespace cliploom {

class TFormConfig : public QDialog {
  Q_OBJECT

 public:
  // The modal results of ShowSettings.
  static constexpr int kConvert = 1;
  static constexpr int kCancel = 2;

  explicit TFormConfig(platform::Prompts& prompts, QWidget* parent = nullptr);

  // Prepares the dialog for a joint save (with the paths of all sources,
  // which a joined output may not replace) or an individual one (no list),
  // shows it modally and returns kConvert or kCancel.
  int ShowSettings(bool joint, const QStringList& sorceMovList = {});

  QString GetSavePath() const;
  bool GetChangeSize() const;
  int GetMovWidth() const;
  int GetMovHeight() const;
  TMovType GetMovType() const;

  // Handlers; also called by tests.
  void FormCreate();
  void PrepareSettings();
  void CBChangeMovSizeClick();
  void RBMovTypeClick();
  void BtnSelSavePathClick();
  void BtnConvertClick();
  void BtnCancelClick();

  bool JointMode = false;
  QString DesktopDir;
  // The dialog's close-query flag: false after a
  // convert whose checks failed, true after one that passed and after a
  // cancel. Nothing reads it: the buttons end the showing themselves and the
  // close box always cancels (see reject()), whatever the flag holds.
  bool CloseAllowed = false;
  QStringList SorceMovList;

  QGroupBox* GBSavePath = nullptr;
  QLineEdit* EditSavePath = nullptr;
  QPushButton* BtnSelSavePath = nullptr;
  QGroupBox* GBMovSize = nullptr;
  QCheckBox* CBChangeMovSize = nullptr;
  QLabel* LblMovWidth = nullptr;
  QSpinBox* SEMovWidth = nullptr;
  QLabel* LblMovHeight = nullptr;
  QSpinBox* SEMovHeight = nullptr;
  QGroupBox* GBMovType = nullptr;
  QRadioButton* RBMPG = nullptr;
  QRadioButton* RBMP4 = nullptr;
  QRadioButton* RBFLV = nullptr;
  QPushButton* BtnConvert = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  // The close box always cancels.
  void reject() override;
  // Esc neither closes nor cancels; Enter presses only the focused button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void SetSizeFieldsEnabled();

  platform::Prompts& prompts_;
};

}  // namespace cliploom
