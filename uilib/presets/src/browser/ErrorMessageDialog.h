#pragma once

#include <string>

#include "dialogs/BrivantDialog.h"

namespace Brivant::JuceBrivantLib
{
/** A dialog named "Error", 360 by 150, showing one message above a single "Ok" button that closes it. */
class ErrorMessageDialog : public BrivantDialog
{
public:
    explicit ErrorMessageDialog(const std::string& message);
};
} // namespace Brivant::JuceBrivantLib
