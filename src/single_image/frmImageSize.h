#pragma once

#include <QDialog>
#include <QSize>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

/// @brief The modal "Size Image" dialog: a new width and height for a picture of the size it is built
///        with, optionally kept in proportion, with a memory estimate of the typed size in its frame's
///        caption.
/// @note Only "&Resize" with valid sizes gives an answer; every other way out ("&Cancel", Escape, the
///       window's close button) gives none.
///
/// @code
///   frmImageSize dialog(picture.size(), this);
///   Ui().showModal(dialog);
///   if (const std::optional<QSize> size = dialog.ChosenSize())
///       ...
/// @endcode
class frmImageSize : public QDialog
{
    Q_OBJECT

public:
    /// Builds the dialog on a picture of `size`, which must not be empty.
    explicit frmImageSize(QSize size, QWidget *parent = nullptr);

    /// The size "&Resize" closed the dialog with; none before, or after any other way out.
    std::optional<QSize> ChosenSize() const { return myChosenSize; }

    QGroupBox *memoryBox = nullptr; ///< its caption is the memory estimate
    QLabel *widthLabel = nullptr;
    QLineEdit *widthField = nullptr;
    QLabel *heightLabel = nullptr;
    QLineEdit *heightField = nullptr;
    QCheckBox *keepProportionsBox = nullptr; ///< "Constrain Proportions"
    QPushButton *cancelButton = nullptr;     ///< "&Cancel"
    QPushButton *resizeButton = nullptr;     ///< "&Resize", the default button
    QTimer *keepProportionsTimer = nullptr;  ///< ticks "Constrain Proportions" once the dialog is up

    void OnWidthChanged();
    void OnHeightChanged();
    /// True refuses the key.
    bool OnWidthKeyDown(const QKeyEvent &key);
    bool OnHeightKeyDown(const QKeyEvent &key);
    void OnKeepProportionsToggled();
    void OnResizeClicked();
    void OnKeepProportionsTimer();
    void DisplayMemory();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void Event_Open();
    /// One field's text changed: with the proportions kept, the other field follows.
    void FieldChanged(QLineEdit *own, QLineEdit *other, bool ownIsWidth);
    bool FieldKeyDown(const QLineEdit *field, const QKeyEvent &key);

    double myRatio = 0;
    int myWidth = 0;
    int myHeight = 0;
    /// Set while one field's handler writes the other, so that the other does not derive back.
    bool isMine = false;
    std::optional<QSize> myChosenSize;
};
