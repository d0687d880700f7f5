/*
 * Emits focusOut first, then lets QLineEdit handle the focus loss.
 */
#include "widgets/InstallPathEdit.h"

CInstallPathEdit::CInstallPathEdit(QWidget* parent) : QLineEdit(parent) {}

CInstallPathEdit::~CInstallPathEdit() = default;

void CInstallPathEdit::focusOutEvent(QFocusEvent* event) {
    emit focusOut();
    QLineEdit::focusOutEvent(event);
}
