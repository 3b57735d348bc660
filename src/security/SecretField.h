#pragma once

class QAction;
class QLineEdit;

// A text field for a secret: its text is masked, and an eye button at its right end shows it
// while the button is checked. Returns that button's action (object name "Reveal").
namespace SecretField {

QAction* make(QLineEdit* field);

} // namespace SecretField
