#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QSlider;

/// @brief The modal "Compression Quality" dialog: one slider from 1 to 100 for the JPEG quality with
///        which the stereo-pair window saves its converted picture.
///
/// The slider opens at the quality handed in, held within 1 to 100. "OK" (Return) gives the slider's
/// value; "Cancel" (Escape) gives nothing, and the caller keeps its quality.
class frmCompressionQuality : public QDialog
{
    Q_OBJECT

public:
    explicit frmCompressionQuality(int quality, QWidget *parent = nullptr);

    QPushButton *okButton = nullptr; ///< the default button
    QPushButton *cancelButton = nullptr;
    QLabel *qualityCaption = nullptr;
    QSlider *qualitySlider = nullptr;
    QLabel *lblValue = nullptr; ///< the slider's value as digits

    /// The quality "OK" chose; nothing until then, and nothing after "Cancel".
    std::optional<int> chosenQuality() const { return myChosen; }

private:
    void CreateControls();
    void OnOkClicked();
    void OnQualityChanged();

    std::optional<int> myChosen;
};

/// Shows the dialog at `quality` and gives the quality chosen, or nothing when the user cancelled.
/// @code
///   if (const std::optional<int> quality = AskCompressionQuality(this, CompressionQuality))
///       CompressionQuality = *quality;
/// @endcode
std::optional<int> AskCompressionQuality(QWidget *parent, int quality);
