/*
 * Relays the runner's start failure through StartFailed for every job and passes the converter
 * folder on to the runner.
 */
#include "platform/process/ConverterJob.h"

namespace platform {

ConverterJob::ConverterJob(QObject* parent) : QObject(parent) {
  connect(&dosCommand_, &TDosCommand::OnStartFailed, this, &ConverterJob::StartFailed);
}

void ConverterJob::SetConverterFolder(const QString& folder) {
  dosCommand_.SetProgramFolder(folder);
}

}  // namespace platform
