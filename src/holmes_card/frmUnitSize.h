#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// @brief The modal "Size" dialog: a size typed in pixels, inches, centimetres or millimetres, shown in
///        all four units at a resolution, and handed back in pixels.
///
/// The field opens with the size handed in, in pixels; units are converted at the resolution handed in,
/// truncated to whole dots per inch. "Set" (Return) gives the typed size in pixels and refuses one above
/// 4000; "Cancel" (Escape) gives nothing.
/// @code
///   frmUnitSize dialog(Val(field->text()), Val(resolutionField->text()), this);
///   Ui().showModal(dialog);
///   if (const std::optional<double> pixels = dialog.chosenPixels())
///       field->setText(QString::number(TruncateToInteger(*pixels)));
/// @endcode
class frmUnitSize : public QDialog
{
    Q_OBJECT

public:
    frmUnitSize(double size, double resolution, QWidget *parent = nullptr);

    /// The size "Set" closed the dialog with, in pixels; nothing until then, and nothing after "Cancel".
    std::optional<double> chosenPixels() const { return myChosenPixels; }

    QGroupBox *sizeBox = nullptr;
    QLabel *sizeLabel = nullptr;
    QLineEdit *sizeField = nullptr; ///< the size in the chosen unit
    QComboBox *unitMenu = nullptr;
    QLabel *pixelsLabel = nullptr;
    QLabel *inchesLabel = nullptr;
    QLabel *centimetersLabel = nullptr;
    QFrame *unitsRule = nullptr; ///< the line between the size and its four units
    QLabel *millimetersLabel = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *setButton = nullptr; ///< "Set", the default button

    void OnSizeChanged();
    void OnUnitChanged();
    void OnSetClicked();
    void UpdateLabels();

private:
    void CreateControls();
    void CreateSizeBox();
    /// The typed size in pixels, as "Set" hands it back and the pixel label shows it.
    double TypedPixels() const;

    int myResolution = 0;
    std::optional<double> myChosenPixels;
};
