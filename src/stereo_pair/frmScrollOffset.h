#pragma once

#include <QDialog>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// @brief The modal "Scroll Offset" dialog in which the user types one offset of the stereo-pair
///        window; the same dialog serves the horizontal and the vertical offset.
///
/// The field opens at the offset handed in, selected and focused. "OK" (Return) takes Val of the typed
/// text, unchecked; "Cancel" (Escape) takes nothing, and the caller keeps its offset.
class frmScrollOffset : public QDialog
{
    Q_OBJECT

public:
    explicit frmScrollOffset(int offset, QWidget *parent = nullptr);

    QGroupBox *offsetBox = nullptr;
    QLabel *offsetCaption = nullptr;
    QLineEdit *offsetField = nullptr;
    QPushButton *okButton = nullptr; ///< the default button
    QPushButton *cancelButton = nullptr;

    /// The number "OK" took, as typed; nothing until then, and nothing after "Cancel".
    std::optional<double> typedOffset() const { return myTyped; }

private:
    void CreateControls();
    void OnOkClicked();

    std::optional<double> myTyped;
};

/// Shows the dialog at `offset` and gives the whole offset typed (see TruncateToInteger), or nothing
/// when the user cancelled.
/// @code
///   if (const std::optional<int> offset = AskScrollOffset(this, XAlignment))
///       horizontalOffsetSlider->setValue(*offset);
/// @endcode
std::optional<int> AskScrollOffset(QWidget *parent, int offset);
