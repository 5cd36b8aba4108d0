#pragma once

#include "picture/Picture.h"

#include <QDialog>

class CardCanvas;
class QLabel;
class QPainter;
class QPushButton;
class QSlider;

/// @brief The modal "Alignment" dialog: the right picture drawn half transparent over the left one,
///        both stretched to the canvas, and two sliders that shift the right one in source pixels.
///
/// The caller puts copies of the pair in Module1::gPicture and gPicture2 and the shift in gInteger
/// (horizontal) and gInteger2 (vertical), runs the dialog, and reads the shift back: "&Set Alignment"
/// writes the sliders' values, "&Cancel" (Escape) leaves the globals as handed in.
class frmAlignment : public QDialog
{
    Q_OBJECT

public:
    /// @throws NilObjectException when a picture is missing.
    explicit frmAlignment(QWidget *parent = nullptr);

    QPushButton *PushButton1 = nullptr; ///< "&Cancel"
    QPushButton *PushButton2 = nullptr; ///< "&Set Alignment"
    CardCanvas *Canvas1 = nullptr;
    QSlider *Slider1 = nullptr; ///< horizontal shift
    QLabel *StaticText1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QSlider *Slider2 = nullptr; ///< vertical shift

    /// Source pixels per canvas pixel, across and down.
    int scaleX() const { return xScale; }
    int scaleY() const { return yScale; }

    void PushButton1_Action();
    void PushButton2_Action();
    void Canvas1_Paint(QPainter &g);
    void Slider1_ValueChanged();
    bool StaticText1_MouseDown(int x, int y);
    void StaticText1_MouseUp(int x, int y);
    bool StaticText2_MouseDown(int x, int y);
    void StaticText2_MouseUp(int x, int y);
    void Slider2_ValueChanged();
    /// Draws the left copy and, over it at the sliders' shift, the half-transparent right copy.
    void UpdateCanvas(QPainter &g);
    /// Makes the two canvas-size copies from the globals.
    void CreateFullPicts();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void Event_Open();

    Picture pLeft;
    Picture pRight; ///< with alpha: drawn at 128 / 255 over the left copy
    int xScale = 1;
    int yScale = 1;
};
