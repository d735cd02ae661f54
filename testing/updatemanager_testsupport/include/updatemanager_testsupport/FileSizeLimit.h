#pragma once

#include "testmain/FileSizeLimit.h"

namespace Brivant::UpdateManager::Testing
{
/** A file size limit on this process while it lives, with SIGXFSZ ignored as the update program does. */
using Brivant::Testing::FileSizeLimit;
} // namespace Brivant::UpdateManager::Testing
