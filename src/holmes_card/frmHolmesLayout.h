#pragma once

#include "HolmesLayoutRules.h"

#include "picture/Picture.h"

#include <QDialog>

class CardCanvas;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class PopupGlyphButton;

/// @brief The modal "Holmes Card Layout" dialog: card and picture-box sizes, divider, resolution,
///        colours and options of a Holmes card, with presets, size checks and a preview of the empty card.
///
/// It opens with the layout last saved in the preference section "HolmesLayout" (or its controls' first
/// values), never with the card settings it is handed. The caller puts the settings in gHolmesCard and
/// the size of its left picture in gInteger and gInteger2 (0 and 0 without one). "Set and Close"
/// (Return) checks the sizes, writes all thirteen settings into gHolmesCard in place and saves the
/// section; "Cancel" (Escape) and the close box leave both as they were.
/// @code
///   Module1::gInteger = pLeft.width();
///   Module1::gInteger2 = pLeft.height();
///   Module1::gHolmesCard = HC.get();
///   frmHolmesLayout dialog(this);
///   Ui().showModal(dialog);
/// @endcode
class frmHolmesLayout : public QDialog
{
    Q_OBJECT

public:
    /// @throws NilObjectException when there is no preference file object.
    explicit frmHolmesLayout(QWidget *parent = nullptr);

    Picture pCard;        ///< the last card that passed the checks; nil until one has
    bool canSave = false; ///< set by "Set and Close" only; the close then saves the section

    QGroupBox *GroupBox3 = nullptr;   ///< "Options"
    CardCanvas *Rectangle2 = nullptr; ///< divider colour swatch
    CardCanvas *Rectangle1 = nullptr; ///< background colour swatch
    QLabel *StaticText41 = nullptr;
    QLabel *StaticText4 = nullptr;
    QCheckBox *CheckBox2 = nullptr;     ///< "Picture Border"
    QCheckBox *CheckBox1 = nullptr;     ///< "Card Border"
    QCheckBox *CheckBox4 = nullptr;     ///< "Rounded Corners"
    QCheckBox *CheckBox3 = nullptr;     ///< the colour change
    QComboBox *PopupMenu2 = nullptr;    ///< "Black & White", "Sepia"
    QLabel *Label6 = nullptr;           ///< "Scaled"
    CardCanvas *Canvas1 = nullptr;      ///< the preview
    QPushButton *PushButton1 = nullptr; ///< "Set and Close"
    QPushButton *PushButton2 = nullptr; ///< "Cancel"
    QGroupBox *GroupBox1 = nullptr;     ///< "Card Size in Pixels"
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *TextField1 = nullptr; ///< card width
    QLineEdit *TextField2 = nullptr; ///< card height
    PopupGlyphButton *tlxPopupTriangle1 = nullptr;
    PopupGlyphButton *tlxPopupTriangle2 = nullptr;
    QGroupBox *GroupBox2 = nullptr; ///< "Picture Size in Pixels"
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *TextField3 = nullptr; ///< picture-box width
    QLineEdit *TextField4 = nullptr; ///< picture-box height
    QLabel *Label5 = nullptr;
    QLineEdit *TextField5 = nullptr; ///< divider width
    QLabel *Label7 = nullptr;
    QLineEdit *TextField6 = nullptr; ///< resolution, dpi
    QLabel *Label8 = nullptr;
    PopupGlyphButton *tlxPopupTriangle3 = nullptr;
    PopupGlyphButton *tlxPopupTriangle4 = nullptr;
    QPushButton *PushButton3 = nullptr; ///< "Update Sizes"
    QComboBox *PopupMenu1 = nullptr;    ///< the presets

    /// The swatches' fill colours.
    QRgb Rectangle1Fill = kLayoutKhaki;
    QRgb Rectangle2Fill = kLayoutKhaki;

    // Control handlers.
    bool Rectangle2_MouseDown(int x, int y);
    void Rectangle2_MouseUp(int x, int y);
    bool Rectangle1_MouseDown(int x, int y);
    void Rectangle1_MouseUp(int x, int y);
    void CheckBox2_Action();
    void CheckBox1_Action();
    void CheckBox4_Action();
    void CheckBox3_Action();
    void Canvas1_Paint(QPainter &g);
    void PushButton1_Action();
    void PushButton2_Action();
    void tlxPopupTriangle1_Click();
    void tlxPopupTriangle2_Click();
    void tlxPopupTriangle3_Click();
    void tlxPopupTriangle4_Click();
    void PushButton3_Action();
    void PopupMenu1_Change();

    /// Checks the sizes; when they pass, draws the empty card and shows it, else tells the first problem.
    void RenderCard();
    /// Fills the controls from the saved section, or applies the selected preset when none is saved.
    void LoadSavedValues();
    /// Applies the preset selected in PopupMenu1.
    void SetDefaults();
    /// True when a typed box side exceeds the card maker's left picture.
    bool Check4ResolutionWarning() const;
    void FillDefaultsPopup();

    /// The controls' state, and setting it (the colour-change kind is enabled by its check box).
    LayoutControls Controls() const;
    void SetControls(const LayoutControls &controls);

    /// Closes the dialog, then saves the section when "Set and Close" closed it.
    /// @throws as iniClass::SetPreference, after the dialog has closed.
    void done(int result) override;

private:
    void CreateControls();
    void Event_Open();
    void Event_Close();
    /// The one-item menu of a size field and, when chosen, the unit size dialog that sets the field.
    void SizeFieldMenu(const QString &caption, QLineEdit *field);
    /// The colour picker of a swatch; a chosen colour is filled in and the card drawn again.
    void PickSwatchColor(CardCanvas *swatch, QRgb &fill, const QString &prompt);
};
