/*
 * Sends error texts to the prompts' error message box, captioned with the application name.
 * RunGuarded reports standard exceptions by their what() text and any other throw with a fixed
 * text.
 */
#include "platform/ui/ErrorReport.h"

#include <QGuiApplication>

#include "platform/prompts/Prompts.h"

namespace platform {

void ReportError(Prompts& prompts, const QString& text) {
  prompts.ShowMessage(text, QGuiApplication::applicationName(), PromptIcon::Error);
}

void ReportError(Prompts& prompts, const std::exception& error) {
  ReportError(prompts, QString::fromUtf8(error.what()));
}

void RunGuarded(Prompts& prompts, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ReportError(prompts, error);
  } catch (...) {
    ReportError(prompts, QStringLiteral("原因不明のエラー"));
  }
}

}  // namespace platform
