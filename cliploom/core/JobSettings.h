#pragma once

// What a save job writes and where, and the command lines of its converter
// runs.

#include <QString>

#include "cliploom/core/MovType.h"

namespace cliploom {

class TZoJointMovInfo;

struct JobSettings {
  // Folder of the finished output, ending with "/".
  QString SaveDir;
  // Name of the joined output file, without folder; joint mode only.
  QString SaveFileName;
  int MovWidth = 0;
  int MovHeight = 0;
  // Individual mode only: whether the outputs are scaled; joined output
  // always is.
  bool ChangeSize = false;
  // Folder of a joint job's intermediate files, ending with "/".
  QString WorkDir;
  // The converter, as the runner resolves it ("lib/ffmpeg").
  QString ConverterPath;
  TSaveMode SaveMode = TSaveMode::smJoint;
  TMovType MovType = TMovType::mtMPG;
};

// Where the cut of `candidate`, number `index` of the list, goes: in joint
// mode WorkDir/<index>.mpg; in individual mode SaveDir with the source's
// name and the format's extension, made unique against the files that exist
// now.
QString CutOutputPath(const JobSettings& settings, const TZoJointMovInfo& candidate, int index);

// The command line that cuts `candidate` into `output`: in joint mode as
// MPEG-1 at the job's size, in individual mode in the job's format.
QString CutCommandWriting(const JobSettings& settings, const TZoJointMovInfo& candidate,
                          const QString& output);
// The cut command line into CutOutputPath.
QString BuildCutCommand(const JobSettings& settings, const TZoJointMovInfo& candidate, int index);

// The command line that writes WorkDir/joint.mpg as the finished output
// into `output`; BuildJointCommand writes it into SaveDir/SaveFileName.
QString JointCommandWriting(const JobSettings& settings, const QString& output);
QString BuildJointCommand(const JobSettings& settings);

}  // namespace cliploom
