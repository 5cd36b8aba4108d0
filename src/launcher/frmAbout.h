#pragma once

#include <QDialog>
#include <QLabel>

/// @brief The About box's logo canvas: the logo with its pure white made see-through, unscaled.
class frmAboutLogo : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// @brief A label that opens its own text as an address when a press on it is released.
class frmAboutLink : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool myPressed = false;
};

/// @brief The About box: name, version, support address and e-mail, splash picture and logo.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    QLabel *versionLabel = nullptr;
    frmAboutLink *supportLink = nullptr;
    QLabel *noticeLabel = nullptr;

    static const QString kSupportPage;
    static const QString kSupportMail;

private:
    void Event_Open();
};
