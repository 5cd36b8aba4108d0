#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

/// @brief The modal "Text Tool Caption" dialog that asks the depth-map creator's text tool for its
///        caption.
///
/// "&Set" (Return) gives the trimmed caption; a caption that is empty after trimming gives "Please enter
/// a caption for the text tool." and the dialog stays open. "&Cancel", Escape and a close by the window
/// manager give nothing.
class frmTextTool : public QDialog
{
    Q_OBJECT

public:
    explicit frmTextTool(QWidget *parent = nullptr);

    QLabel *captionLabel = nullptr;
    QLineEdit *captionField = nullptr;
    QPushButton *setButton = nullptr; ///< the default button
    QPushButton *cancelButton = nullptr;

    /// The caption "&Set" took; nothing until then.
    std::optional<QString> chosenCaption() const { return myChosen; }

private:
    void CreateControls();
    void OnSetClicked();

    std::optional<QString> myChosen;
};

/// Shows the dialog and gives the caption set, or nothing when the user cancelled.
/// @code
///   if (const std::optional<QString> caption = AskTextToolCaption(this))
///       preview.Caption = *caption;
/// @endcode
std::optional<QString> AskTextToolCaption(QWidget *parent);
