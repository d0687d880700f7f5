// The install path field, which reports losing the focus.
#pragma once

#include <QLineEdit>

// A QLineEdit that emits focusOut when it loses the keyboard focus, before
// its own focus-out handling (editingFinished) runs. GUI thread only; owned
// by its parent.
class CInstallPathEdit : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY(CInstallPathEdit)

public:
    explicit CInstallPathEdit(QWidget* parent);
    ~CInstallPathEdit() override;

signals:
    void focusOut();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
