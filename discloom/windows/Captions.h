#pragma once

#include <QString>

namespace discloom {

// The caption of DiscLoom's information boxes.
inline const QString kInformation = QStringLiteral("情報");

}  // namespace discloom
