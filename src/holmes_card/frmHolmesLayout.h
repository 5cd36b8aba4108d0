#pragma once

#include "HolmesLayoutRules.h"
#include "cHolmesCard.h"

#include "picture/Picture.h"

#include <QDialog>
#include <QSize>

#include <optional>

class CardCanvas;
class PopupGlyphButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

/// @brief The modal "Holmes Card Layout" dialog: card and picture-box sizes, divider, resolution,
///        colours and options of a Holmes card, with presets, size checks and a preview of the empty card.
///
/// It opens with the layout last saved in the preference section "HolmesLayout" (or its controls' first
/// values), never with the card it is handed; the size of the card maker's left picture (empty without
/// one) decides the low-resolution mark. "Set and Close" (Return) checks the sizes, gives the card with
/// all thirteen settings replaced by the dialog's, and saves the section; "Cancel" (Escape) and the close
/// box give nothing and save nothing.
/// @code
///   frmHolmesLayout dialog(card, pLeft.size(), this);
///   Ui().showModal(dialog);
///   if (const std::optional<cHolmesCard> chosen = dialog.chosenCard())
///       card = *chosen;
/// @endcode
class frmHolmesLayout : public QDialog
{
    Q_OBJECT

public:
    /// @throws NilObjectException when there is no preference file object.
    frmHolmesLayout(const cHolmesCard &card, QSize leftPicture, QWidget *parent = nullptr);

    /// The card "Set and Close" closed the dialog with; nothing until then, and nothing after "Cancel".
    std::optional<cHolmesCard> chosenCard() const { return myChosenCard; }

    Picture pCard;        ///< the last card that passed the checks; nil until one has
    bool canSave = false; ///< set by "Set and Close" only; the close then saves the section

    QComboBox *presetMenu = nullptr;
    QPushButton *updateSizesButton = nullptr;

    QGroupBox *cardSizeBox = nullptr; ///< "Card Size in Pixels"
    QLabel *cardWidthLabel = nullptr;
    QLabel *cardHeightLabel = nullptr;
    QLineEdit *cardWidthField = nullptr;
    QLineEdit *cardHeightField = nullptr;
    PopupGlyphButton *cardWidthPopup = nullptr;
    PopupGlyphButton *cardHeightPopup = nullptr;

    QGroupBox *pictureSizeBox = nullptr; ///< "Picture Size in Pixels"
    QLabel *pictureWidthLabel = nullptr;
    QLabel *pictureHeightLabel = nullptr;
    QLineEdit *pictureWidthField = nullptr;
    QLineEdit *pictureHeightField = nullptr;
    QLabel *dividerWidthLabel = nullptr;
    QLineEdit *dividerWidthField = nullptr;
    QLabel *resolutionLabel = nullptr;
    QLineEdit *resolutionField = nullptr; ///< dots per inch
    QLabel *dpiLabel = nullptr;
    PopupGlyphButton *pictureWidthPopup = nullptr;
    PopupGlyphButton *pictureHeightPopup = nullptr;

    QGroupBox *optionsBox = nullptr; ///< "Options"
    QLabel *backgroundColorLabel = nullptr;
    CardCanvas *backgroundColorSwatch = nullptr;
    QLabel *dividerColorLabel = nullptr;
    CardCanvas *dividerColorSwatch = nullptr;
    QCheckBox *roundedCornersBox = nullptr;
    QCheckBox *colorChangeBox = nullptr;
    QComboBox *colorChangeMenu = nullptr; ///< "Black & White", "Sepia"
    QCheckBox *cardBorderBox = nullptr;
    QCheckBox *pictureBorderBox = nullptr;

    CardCanvas *previewCanvas = nullptr;
    QLabel *scaledNote = nullptr; ///< "Scaled"
    QPushButton *setAndCloseButton = nullptr;
    QPushButton *cancelButton = nullptr;

    /// The swatches' fill colours.
    QRgb backgroundFill = kLayoutKhaki;
    QRgb dividerFill = kLayoutKhaki;

    // Control handlers.
    bool OnBackgroundSwatchMouseDown(int x, int y);
    void OnBackgroundSwatchMouseUp(int x, int y);
    bool OnDividerSwatchMouseDown(int x, int y);
    void OnDividerSwatchMouseUp(int x, int y);
    /// "Rounded Corners", "Card Border" and "Picture Border".
    void OnOptionClicked();
    void OnColorChangeClicked();
    void OnPreviewPaint(QPainter &g);
    void OnSetAndCloseClicked();
    void OnCancelClicked();
    void OnUpdateSizesClicked();
    void OnPresetChosen();

    /// Checks the sizes; when they pass, draws the empty card and shows it, else tells the first problem.
    void RenderCard();
    /// Fills the controls from the saved section, or applies the selected preset when none is saved.
    void LoadSavedValues();
    /// Applies the preset selected in the preset menu.
    void SetDefaults();
    /// True when a typed box side exceeds the card maker's left picture.
    bool Check4ResolutionWarning() const;
    void FillDefaultsPopup();

    /// The controls' state, and setting it (the colour-change kind is enabled by its check box).
    LayoutEditorState Controls() const;
    void SetControls(const LayoutEditorState &controls);

    /// Closes the dialog, then saves the section when "Set and Close" closed it.
    /// @throws as iniClass::SetPreference, after the dialog has closed.
    void done(int result) override;

private:
    void CreateControls();
    void CreateCardSizeBox();
    void CreatePictureSizeBox();
    void CreateOptionsBox();
    void Event_Open();
    void Event_Close();
    /// The one-item menu of a size field and, when chosen, the unit size dialog that sets the field.
    void SizeFieldMenu(const QString &caption, QLineEdit *field);
    /// The colour picker of a swatch; a chosen colour is filled in and the card drawn again.
    void PickSwatchColor(CardCanvas *swatch, QRgb &fill, const QString &prompt);

    cHolmesCard myCard;
    QSize myLeftPicture;
    std::optional<cHolmesCard> myChosenCard;
};
