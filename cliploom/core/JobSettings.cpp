#include "cliploom/core/JobSettings.h"

#include "cliploom/core/MovTime.h"
#include "cliploom/core/ZoJointMovInfo.h"
#include "common/PathNames.h"
#include "platform/process/CommandLineText.h"

namespace cliploom {
namespace {

QString SizeToken(const JobSettings& settings) {
  return QStringLiteral(" -s %1x%2 ").arg(settings.MovWidth).arg(settings.MovHeight);
}

}  // namespace

QString BuildCutCommand(const JobSettings& settings, const TZoJointMovInfo& candidate, int index) {
  const bool joint = settings.SaveMode == TSaveMode::smJoint;
  const QString output = joint
                             ? settings.WorkDir + QString::number(index) + QStringLiteral(".mpg")
                             : common::MakeUniqueFileName(
                                   settings.SaveDir + common::ReplaceExtension(
                                                          common::FileNamePart(candidate.FileName),
                                                          MovTypeExtension(settings.MovType)));
  return settings.ConverterPath + QStringLiteral(" -y ") + QStringLiteral(" -t ") +
         SecondsText(candidate.EndPos - candidate.StartPos) + QStringLiteral(" ") +
         QStringLiteral(" -i ") + platform::QuotePath(candidate.FileName) +
         QStringLiteral(" -async 100 -r 30 ") + QStringLiteral(" -ss ") +
         SecondsText(candidate.StartPos) + QStringLiteral(" ") +
         (joint || settings.ChangeSize ? SizeToken(settings) : QString()) +
         MovTypeCodecString(joint ? TMovType::mtMPG : settings.MovType) +
         platform::QuotePath(output);
}

QString BuildJointCommand(const JobSettings& settings) {
  return settings.ConverterPath + QStringLiteral(" -y -i ") +
         platform::QuotePath(settings.WorkDir + QStringLiteral("joint.mpg")) +
         QStringLiteral(" -async 100 -r 30 ") + SizeToken(settings) +
         MovTypeCodecString(settings.MovType) +
         platform::QuotePath(settings.SaveDir + settings.SaveFileName);
}

}  // namespace cliploom
