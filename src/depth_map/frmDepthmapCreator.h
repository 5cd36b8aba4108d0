#pragma once

#include "DepthmapDrawing.h"

#include <QMainWindow>

#include <optional>

class CreatorCanvas;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QSlider;

/// @brief The "Depthmap Creator": a fixed-size modal editor in which the user stamps grey squares,
///        circles, triangles and captions on a 640 x 480 drawing, over an ambient grey or another
///        depth map, and hands the drawing back.
/// @note There is no cancel: however the window closes, it hands its drawing back, 640 x 480, or
///       784 x 480 with "Pad Depthmap".
class frmDepthmapCreator : public QMainWindow
{
    Q_OBJECT

public:
    /// A creator editing `edit` (nil: a new drawing), with `overlay` to trace over (nil: none).
    frmDepthmapCreator(const Picture &edit, const Picture &overlay);

    /// Shows the window, application-modal, and returns once it has closed (the window is gone then)
    /// with the drawing it handed back; nothing when the window went without closing.
    std::optional<Picture> ShowModal();

    // The drawing state.
    Picture pImage;                   ///< what the canvas shows: the drawing with the preview and the overlay
    DepthmapDrawing myDrawing;        ///< background, stamped shapes and overlay
    std::optional<cDMObject> myMouse; ///< the preview that the next click stamps; none before opening and after closing

    // Controls, by their place in the window.
    QGroupBox *backgroundBox = nullptr;
    QComboBox *backgroundMenu = nullptr; ///< "Solid Color", "Other Depthmap"
    QLabel *ambientCaption = nullptr;
    QFrame *ambientSwatch = nullptr;
    QSlider *ambientSlider = nullptr; ///< 0 to 255
    QPushButton *pointerButton = nullptr;
    QPushButton *squareButton = nullptr;
    QPushButton *circleButton = nullptr;
    QPushButton *triangleButton = nullptr;
    QPushButton *textButton = nullptr;
    QLabel *toolSizeCaption = nullptr;
    QSlider *toolSizeSlider = nullptr; ///< 10 to 480
    QLabel *toolColorCaption = nullptr;
    QFrame *toolSwatch = nullptr;
    QSlider *toolColorSlider = nullptr; ///< 0 to 255
    QPushButton *useDepthmapButton = nullptr;
    QLabel *closerHint = nullptr; ///< "White Objects Appear Closer"
    CreatorCanvas *drawingCanvas = nullptr;
    QCheckBox *overlayBox = nullptr; ///< "Overlay Image"
    QCheckBox *padBox = nullptr;     ///< "Pad Depthmap"
    QFrame *toolsSeparator = nullptr;

    // Control handlers.
    void OnBackgroundChanged();
    void OnAmbientChanged();
    void OnPointerClicked();
    void OnSquareClicked();
    void OnCircleClicked();
    void OnTriangleClicked();
    void OnTextClicked();
    void OnToolSizeChanged();
    void OnToolColorChanged();
    void OnUseDepthmapClicked();
    void OnDrawingCanvasPaint(QPainter &g);
    void OnDrawingCanvasMouseMove(int x, int y);
    void OnDrawingCanvasMouseDown(int x, int y);
    void OnOverlayToggled();
    void OnPadToggled();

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

signals:
    /// The drawing, as the window closes.
    void handedBack(const Picture &depthmap);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void CreateBackgroundBox(QWidget *content);
    void CreateToolControls(QWidget *content);
    void CreateDrawingControls(QWidget *content);
    void ConnectControls();
    void Event_Open(const Picture &edit, const Picture &overlay);
    void Event_Close();
    /// Puts every tool button but `keep` up; `keep` stays as it is.
    void ReleaseOtherTools(const QPushButton *keep);
    /// The tool buttons' shared part: the others up, the preview's kind from the buttons, a render.
    void ToolButtonClicked(const QPushButton *clicked);

    bool myOpened = false;
    bool myClosed = false;
};

/// The open creator, or a new one on `edit` and `overlay` (not yet shown: ShowModal shows it).
class frmDepthmapCreator *frmDepthmapCreator(const Picture &edit, const Picture &overlay);

/// The open creator, or nullptr: never builds one.
class frmDepthmapCreator *frmDepthmapCreatorIfOpen();
