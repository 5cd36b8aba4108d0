#pragma once

#include "DepthmapDrawing.h"

#include <QMainWindow>
#include <QPointer>

#include <optional>

class CreatorCanvas;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QSlider;

/// @brief The "Depthmap Creator": a fixed-size modal editor in which the user stamps grey squares,
///        circles, triangles and captions on a 640 x 480 drawing, over an ambient grey or another
///        depth map, and hands the drawing back.
/// @note The caller hands in through Module1::gPicture the depth map to edit (nil for a new drawing) and
///       through Module1::gPicture2 a picture to trace over (or nil), runs ShowModal, and then reads the
///       result from Module1::gPicture: 640 x 480, or 784 x 480 with "Pad Depthmap". There is no
///       cancel: however the window closes, the result is written.
class frmDepthmapCreator : public QMainWindow
{
    Q_OBJECT

public:
    frmDepthmapCreator();

    /// Shows the window, application-modal, and returns once it has closed (the window is gone then).
    void ShowModal();

    // The drawing state.
    Picture pImage;                   ///< what the canvas shows: the drawing with the preview and the overlay
    DepthmapDrawing myDrawing;        ///< background, stamped shapes and overlay
    std::optional<cDMObject> myMouse; ///< the preview that the next click stamps; none before opening and after closing

    // Controls, by their place in the window.
    QGroupBox *GroupBox1 = nullptr;
    QComboBox *PopupMenu1 = nullptr; ///< "Solid Color", "Other Depthmap"
    QLabel *StaticText4 = nullptr;
    QFrame *Rectangle2 = nullptr; ///< the ambient grey
    QSlider *Slider3 = nullptr;   ///< ambient grey 0 to 255
    QPushButton *btnPointer = nullptr;
    QPushButton *btnSquare = nullptr;
    QPushButton *btnCircle = nullptr;
    QPushButton *btnTriangle = nullptr;
    QPushButton *btnText = nullptr;
    QLabel *StaticText1 = nullptr;
    QSlider *SliderSize = nullptr; ///< tool size 10 to 480
    QLabel *StaticText2 = nullptr;
    QFrame *Rectangle1 = nullptr;       ///< the tool grey
    QSlider *SliderToolColor = nullptr; ///< tool grey 0 to 255
    QPushButton *PushButton1 = nullptr; ///< "Use Depthmap"
    QLabel *StaticText3 = nullptr;
    CreatorCanvas *Canvas1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; ///< "Overlay Image"
    QCheckBox *CheckBox2 = nullptr; ///< "Pad Depthmap"
    QFrame *Separator1 = nullptr;

    // Control handlers.
    void PopupMenu1_Change();
    void Slider3_ValueChanged();
    void btnPointer_Action();
    void btnSquare_Action();
    void btnCircle_Action();
    void btnTriangle_Action();
    void btnText_Action();
    void SliderSize_ValueChanged();
    void SliderToolColor_ValueChanged();
    void PushButton1_Action();
    void Canvas1_Paint(QPainter &g);
    void Canvas1_MouseMove(int x, int y);
    void Canvas1_MouseDown(int x, int y);
    void CheckBox1_Action();
    void CheckBox2_Action();

    // Window events.
    void Event_EnableMenuItems();

    // Menu actions.
    bool _mnuSaveDepthMap_Action();
    bool _mnuDepthMapHelp_Action();
    bool _mnuUseDepthmap_Action();
    bool _mnuOpenDepthmap_Action();

    /// Rebuilds pImage from the drawing and the controls and repaints the canvas; nothing before the
    /// window has opened.
    void RenderDrawing();
    /// The shape code the tool buttons select.
    int GetToolType() const;

    /// The grey of the ambient swatch: the "Solid Color" background and the colour of the padding.
    QRgb AmbientColor() const;
    /// The grey of the tool swatch: the preview's colour and, at the next move, the stamp's.
    QRgb ToolColor() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void Event_Open();
    void Event_Close();
    /// Puts every tool button but `keep` up; `keep` stays as it is.
    void ReleaseOtherTools(const QPushButton *keep);
    /// The tool buttons' shared part: the others up, the preview's kind from the buttons, a render.
    void ToolButtonClicked(const QPushButton *clicked);

    bool myOpened = false;
    bool myClosed = false;
    QPointer<QEventLoop> myLoop;
};

/// The open creator, or a new one (not yet shown: ShowModal shows it).
class frmDepthmapCreator *frmDepthmapCreator();

/// The open creator, or nullptr: never builds one.
class frmDepthmapCreator *frmDepthmapCreatorIfOpen();
