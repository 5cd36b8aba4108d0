#pragma once

#include <QDialog>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// @brief The modal "Rotate Degrees" dialog that asks for the angle by which one picture of the
///        stereo-pair window is turned.
///
/// It closes only through "Rotate" (Return) with a non-blank entry, and then holds Val of the entry,
/// as typed. A blank entry gives "Please enter a degree." and the dialog stays open. There is no
/// cancel: Escape and the window's close request do nothing. The field starts at "0", selected, so
/// Return alone turns by nothing.
class frmRotateDegree : public QDialog
{
    Q_OBJECT

public:
    explicit frmRotateDegree(QWidget *parent = nullptr);

    QGroupBox *degreesBox = nullptr;
    QLabel *degreesCaption = nullptr;
    QLineEdit *degreesField = nullptr;
    QPushButton *rotateButton = nullptr; ///< the default button

    /// The angle "Rotate" took; nothing before.
    std::optional<double> typedDegrees() const { return myDegrees; }

    /// Does nothing: the dialog has no way out but "Rotate".
    void reject() override;

private:
    void CreateControls();
    void OnRotateClicked();

    std::optional<double> myDegrees;
};

/// Shows the dialog and gives the angle typed; nothing only if the dialog ended without "Rotate",
/// which the user cannot do.
/// @code
///   if (const std::optional<double> degrees = AskRotateDegrees(this))
///       pLeft = RotatePictureByDegrees(pLeft, *degrees);
/// @endcode
std::optional<double> AskRotateDegrees(QWidget *parent);
