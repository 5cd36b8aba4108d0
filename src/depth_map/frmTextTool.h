#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

/// @brief The modal "Text Tool Caption" dialog that asks the depth-map creator's text tool for its
///        caption.
///
/// "&Set" (Return) hands the trimmed caption back in Module1::gString; a caption that is empty after
/// trimming gives "Please enter a caption for the text tool." and the dialog stays open. "&Cancel",
/// Escape and a close by the window manager all hand back the empty string, so the caller never finds
/// a stale caption there.
///
/// @code
///   frmTextTool dialog(this);
///   Ui().showModal(dialog);
///   if (!Module1::gString.isEmpty()) ...
/// @endcode
class frmTextTool : public QDialog
{
    Q_OBJECT

public:
    explicit frmTextTool(QWidget *parent = nullptr);

    QLabel *StaticText1 = nullptr;
    QLineEdit *EditField1 = nullptr;
    QPushButton *PushButton1 = nullptr; ///< "&Set", the default button
    QPushButton *PushButton2 = nullptr; ///< "&Cancel"

    /// "&Cancel": the empty caption.
    void reject() override;

private:
    void CreateControls();
    void PushButton1_Action();
};
