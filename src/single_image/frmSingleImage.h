#pragma once

#include "SelectionClass.h"
#include "TemporaryPictureFile.h"

#include "app_ui/DocumentWindow.h"
#include "picture/Picture.h"
#include "picture_ui/PictureOpenQuestion.h"

#include <QRect>
#include <QString>

#include <optional>

class PictureCanvas;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;
class QToolButton;

/// @brief The "Single Image Anaglyph" window: one picture shown at a chosen zoom on a scrolling canvas,
///        with the window fitted to the picture within the screen, and the document commands (open,
///        drop, revert, resize, save, print, close); polygon selections drawn on it are converted
///        region by region into an anaglyph, or painted with the grey of their depth.
/// @note pImageFull is the document at full resolution; pImage is what the canvas shows, pImageFull at
///       the zoom of zoomMenu. Save, print, full-screen view and "Resize Image" work on the shown picture.
class frmSingleImage : public DocumentWindow
{
    Q_OBJECT

public:
    frmSingleImage();

    // The document.
    Picture pImage;
    /// The file the document can be read again from: the opened file, or our temporary PNG of a picture
    /// that came from memory; empty for none.
    QString fOriginalPicture;
    QString OriginalFileName = QStringLiteral("New Anaglyph Image");
    Picture pImageFull;
    /// True while mOpenPicturef runs: the zoom handler then does nothing.
    bool isOpening = false;

    // The selection, in points of the shown picture.
    Selections mySelections;
    /// The copy kept by "Save Selection" for "Load Selection".
    Selections SavedSelection;
    /// A line-lasso polygon is open: clicks extend the last selection.
    bool didLineDown = false;
    /// The picture before the latest conversion, at full resolution; none when there is nothing to undo.
    TemporaryPictureFile UndoSavedFile;

    // Controls, in the order they are made.
    QGroupBox *selectionToolsBox = nullptr; ///< "Selection Tools"
    QToolButton *rectangleToolButton = nullptr;
    QToolButton *lassoToolButton = nullptr;
    QToolButton *lineLassoToolButton = nullptr;
    QPushButton *selectAllButton = nullptr;
    QPushButton *invertSelectionButton = nullptr;
    QPushButton *clearSelectionButton = nullptr;
    QComboBox *zoomMenu = nullptr; ///< "100%" to "25%"
    QCheckBox *featherBox = nullptr;
    QSlider *featherSlider = nullptr;
    QGroupBox *optionsBox = nullptr; ///< "Options"
    QLabel *depthLabel = nullptr;
    QLabel *depthValueLabel = nullptr;
    QSlider *depthSlider = nullptr;
    QComboBox *glassesMenu = nullptr;
    /// Shows the grey of the depth while "Gray Fill" is chosen.
    QFrame *greySwatch = nullptr;
    QCheckBox *printScaledBox = nullptr; ///< "Print Scaled to Fit"
    QPushButton *convertButton = nullptr;
    QLabel *endSelectionHint = nullptr; ///< "Press Enter to end selection."
    QPushButton *fullScreenButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QToolButton *colorSelectButton = nullptr; ///< "Color Select", outside the window
    PictureCanvas *pictureCanvas = nullptr;
    QScrollBar *horizontalScrollBar = nullptr; ///< the picture column at the canvas's left edge
    QScrollBar *verticalScrollBar = nullptr;   ///< the picture row at the canvas's top edge
    /// Enables the selection buttons while there is a selection.
    QTimer *selectionButtonsTimer = nullptr;
    /// Runs the menu enabling once the window is up.
    QTimer *menuEnablingTimer = nullptr;

    // Control handlers.
    void OnZoomChanged();
    void OnFeatherToggled();
    void OnDepthChanged();
    void OnGlassesChanged();
    void OnSelectAllClicked();
    void OnConvertClicked();
    void OnFullScreenClicked();
    void OnInvertSelectionClicked();
    void OnClearSelectionClicked();
    void OnColorSelectClicked();
    void OnRectangleToolClicked();
    void OnLassoToolClicked();
    void OnLineLassoToolClicked();
    bool OnCanvasMouseDown(int x, int y);
    void OnCanvasMouseDrag(int x, int y);
    void OnCanvasMouseMove(int x, int y);
    void OnCanvasPaint(QPainter &g, const QRect &area);
    void OnCanvasDrop(const QString &file);
    void OnScrolled();
    void OnSelectionButtonsTimer();
    void OnMenuEnablingTimer();

    // Window events.
    void Event_EnableMenuItems();
    /// A typed key by its character code (arrows 28 to 31, Backspace 8, Enter 3, Return 13); always
    /// handled.
    bool Event_KeyDown(int c);
    /// The canvas and the scroll bars follow the window's content size.
    void Event_Resized(QSize content);

    // Menu actions.
    bool _mnuOpenPicture_Action();
    bool _FileSavePicture_Action();
    bool _mnuSIHelp_Action();
    bool _mnuPageSetup_Action();
    bool _mnuPrint_Action();
    bool _mnuResizeImage_Action();
    bool _mnuRevert_Action();
    bool _mnuSaveSelection_Action();
    bool _mnuLoadSelection_Action();
    bool _mnuCrop_Action();
    bool _EditUndoConvert_Action();
    bool _mnuSendPictureToHiddenDepthmap_Action();

    // Work methods.
    /// Sets each scroll bar's range from the picture and canvas sizes; hides a bar whose range is under 2.
    void ResetScrollBars();
    /// Opens a picture file (asking for one when `file` is empty) and makes it the document.
    void mOpenPicturef(const QString &file);
    /// Makes `picture` the document; `file` is where it came from, empty when it came from memory (it is
    /// then kept in a temporary PNG file, which becomes the document's file).
    void mOpenPicture(const Picture &picture, const QString &file);
    /// Fits the window to the shown picture within the main screen and centres it.
    void SizeWindow2Picture();
    /// pImage from pImageFull at the zoom of zoomMenu, made already as `zoomed`; nil leaves pImage.
    void ShowZoomed(const Picture &zoomed);
    /// The largest content size the window may be dragged to.
    QSize ContentMaximum() const;

    // Selections.
    int SelectionCount() const { return int(mySelections.size()); }
    bool HasValidSelection() const { return SelectionModel::HasValidSelection(mySelections); }
    void HorzSelectionMove(int step);
    void VertSelectionMove(int step);
    void mSelectAll();
    /// Swaps adding and subtracting; with Shift held, the whole picture is put in front first.
    void mInvertSelection();
    /// Ends an open line polygon.
    void FinalizeLineTool();
    /// Appends the convex outline of the clicked colour's region (a click on the canvas) as an adding
    /// polygon.
    void SelectColors(int x, int y);
    /// Paints the walk along the edge of the clicked colour's region red into the shown picture.
    void SelectAllColor(int x, int y);
    /// Converts the selected region at full resolution by the options, keeping an undo copy first.
    void RenderDrawing();
    /// The grey of the depth slider's value.
    QRgb CalcDepthColor() const;

protected:
    bool SaveDocument() override;
    void forgetWindow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateControls();
    // One builder per group of controls, in the order the controls are stacked.
    void CreateSelectionToolsBox(QWidget *content);
    void CreateOptionsBox(QWidget *content);
    /// The controls below the two boxes: printing, Convert, the line lasso's hint, Full Screen, progress.
    void CreateCommandColumn(QWidget *content);
    void CreatePictureArea(QWidget *content);
    void StartTimers();
    /// Places the controls that follow the window's edges for a content area of `content`.
    void ApplyAnchors(QSize content);
    /// The height the menu bar adds above the content.
    int MenuHeight() const;
    void SetTitleFromFile(const QString &file);
    /// The canvas position as a point of the shown picture.
    QPoint PicturePoint(int x, int y) const;
    /// A new selection for a press: it replaces the others unless Shift or Control is held, and subtracts
    /// while Control is held.
    void StartSelection(qint64 x, qint64 y, int points);
    /// Shows pImageFull anew at the current zoom, the window fitted to it, with no selection left.
    void Rezoom();
    /// The pass that makes a picture as it opens into `zoomed`, at the zoom of zoomMenu, so that the
    /// window's thread does not scale the whole picture after the decode.
    OpenedPass ZoomAfterOpen(Picture &zoomed) const;
    /// Rezoom with pImageFull at the current zoom made already as `zoomed`.
    void Rezoom(const Picture &zoomed);
    /// `full` at zoom `row`, as the named pass that window work runs: on the window's thread the scaling
    /// of a whole picture would freeze the window.
    static Picture ZoomedPass(const Picture &full, int row);
    /// Makes `full` the document at full resolution and shows it at the current zoom, made already as
    /// `zoomed`.
    void ShowDocument(const Picture &full, const Picture &zoomed);
    void ShowProgress(int value, int maximum);

    /// Our temporary PNG behind a document that came from memory; replaced and deleted with it.
    TemporaryPictureFile myOriginalTemporary;
    /// Where the document lies in the picture of fOriginalPicture after crops (full resolution); none
    /// for the whole picture. The one that held when the undo copy was written goes with it.
    std::optional<QRect> myOriginalCrop;
    std::optional<QRect> myUndoCrop;
};

/// The open window, or a new one, shown.
class frmSingleImage *frmSingleImage();
/// The open window, or nullptr: never builds one.
class frmSingleImage *frmSingleImageIfOpen();
