#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

/// @brief The modal "Compression Quality" dialog: one slider from 1 to 100 for the JPEG quality with
///        which the stereo-pair window saves its converted picture.
///
/// The quality travels through Module1::gDouble: the caller puts its current quality there before it
/// builds the dialog (the slider is set from it at once, truncated and held within 1 to 100), runs the
/// dialog, and reads the global back. "OK" (Return) puts the slider's value there; "Cancel" (Escape)
/// leaves it as handed in (Module1::gHitCancel is not used).
///
/// @code
///   Module1::gDouble = CompressionQuality;
///   frmCompressionQuality dialog(this);
///   Ui().showModal(dialog);
///   CompressionQuality = TruncateToInteger(Module1::gDouble); // never a plain cast: see app/NumberText.h
/// @endcode
class frmCompressionQuality : public QDialog
{
    Q_OBJECT

public:
    /// Builds the dialog with the slider at the quality in Module1::gDouble.
    explicit frmCompressionQuality(QWidget *parent = nullptr);

    QPushButton *PushButton1 = nullptr; ///< "OK", the default button
    QPushButton *PushButton2 = nullptr; ///< "Cancel"
    QLabel *Label1 = nullptr;
    QSlider *Slider1 = nullptr;
    QLabel *lblValue = nullptr; ///< the slider's value as digits

private:
    void CreateControls();
    void Event_Open();
    void PushButton1_Action();
    void PushButton2_Action();
    void Slider1_ValueChanged();
};
