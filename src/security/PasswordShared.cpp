#include "security/PasswordShared.h"

namespace PasswordShared {

bool HasPassword()
{
    // Passwords come with the password protection; none can be set yet.
    return false;
}

bool InputPassword()
{
    return !HasPassword();
}

} // namespace PasswordShared
