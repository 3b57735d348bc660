#pragma once

// The diary password.
namespace PasswordShared {

// True when a diary password is set.
bool HasPassword();
// Asks for the password; true when the right one was given.
bool InputPassword();

} // namespace PasswordShared
