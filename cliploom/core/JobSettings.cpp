/*
 * Builds the converter command lines of a save job from its settings: where each cut is written,
 * the cut command with its time window, size and codec options, and the command that re-encodes
 * the joined intermediate file. The Build functions choose the output path themselves. The Writing
 * functions take any path, which is how the job passes its temporary names.
 */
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

QString CutOutputPath(const JobSettings& settings, const TZoJointMovInfo& candidate, int index) {
  if (settings.SaveMode == TSaveMode::smJoint)
    return settings.WorkDir + QString::number(index) + QStringLiteral(".mpg");
  // The uniqueness check runs against the folder as it is at this call, so calling again after an
  // output was written can give a different name.
  return common::MakeUniqueFileName(
      settings.SaveDir + common::ReplaceExtension(common::FileNamePart(candidate.FileName),
                                                  MovTypeExtension(settings.MovType)));
}

QString BuildCutCommand(const JobSettings& settings, const TZoJointMovInfo& candidate, int index) {
  return CutCommandWriting(settings, candidate, CutOutputPath(settings, candidate, index));
}

QString CutCommandWriting(const JobSettings& settings, const TZoJointMovInfo& candidate,
                          const QString& output) {
  const bool joint = settings.SaveMode == TSaveMode::smJoint;
  // -t is the cut's length and -ss its start, both through SecondsText: StartPos 1500 and EndPos
  // 4000 give "-t 2.5" and "-ss 1.5". A joint cut always gets the size token and MPEG-1 options,
  // whatever ChangeSize and MovType say; those two apply only in individual mode.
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
  return JointCommandWriting(settings, settings.SaveDir + settings.SaveFileName);
}

QString JointCommandWriting(const JobSettings& settings, const QString& output) {
  // The joined intermediate is re-encoded at the job's size into its chosen format, with the same
  // -async and -r options as the cuts.
  return settings.ConverterPath + QStringLiteral(" -y -i ") +
         platform::QuotePath(settings.WorkDir + QStringLiteral("joint.mpg")) +
         QStringLiteral(" -async 100 -r 30 ") + SizeToken(settings) +
         MovTypeCodecString(settings.MovType) + platform::QuotePath(output);
}

}  // namespace cliploom
