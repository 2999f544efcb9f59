#pragma once

#include <QString>

namespace platform {

class Prompts;
class SingleInstanceLock;

// The start shared by both programs, called right after the application
// object exists: names the application, takes the per-user single-instance
// lock and sets Qt's Japanese texts, the program's icon (from the resource
// ":/icons/com.vorneth.<name>.svg"), the icon theme and the UI font. When another copy holds the
// lock it shows "既に起動しています" captioned `busyCaption` and returns false: the program then
// ends.
bool StartProgram(const QString& applicationName, SingleInstanceLock& lock, Prompts& prompts,
                  const QString& busyCaption);

}  // namespace platform
