/*
 * Builds the destination side of a batch window and reads the naming choices back from it. The
 * controls nest three deep, the destination box holding the files box and that one the naming box,
 * while every place arrives in window coordinates and is converted level by level.
 * CreateDestinationBox must run before Naming, which reads the controls it creates.
 */
#include "FolderPairBatchWindow.h"

#include "BatchLayout.h"
#include "BatchPreviewCanvas.h"

#include "app/LayoutFont.h"
#include "app_ui/LayoutControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

using namespace BatchLayout;
using LayoutControls::InsideBox;

void FolderPairBatchWindow::CreateDestinationBox(const DestinationPlaces &places)
{
    destinationBox =
        LayoutControls::MakeGroupBox(centralWidget(), QStringLiteral("Destination"), places.box, kCaptionPoints);
    // Reads destinationBox when called, so the box has to exist first; inFiles and inNaming each
    // add one more conversion to this one.
    const auto inDestination = [this](const QRect &place) { return InsideBox(destinationBox, place); };
    outputFilesBox =
        LayoutControls::MakeGroupBox(destinationBox, QString(), inDestination(places.filesBox), kCaptionPoints);
    const auto inFiles = [&](const QRect &place) { return InsideBox(outputFilesBox, inDestination(place)); };
    jpegCompressionBox = LayoutControls::MakeCheckBox(outputFilesBox, QStringLiteral("JPEG Compression"),
                                                      inFiles(places.jpegCompression), false);
    jpegCompressionBox->setFont(LayoutFont(jpegCompressionBox->font(), kCaptionPoints));
    destinationFolderButton =
        MakeButton(outputFilesBox, QStringLiteral("Locate Destination Folder"), inFiles(places.destinationFolder));

    fileNamingBox = LayoutControls::MakeGroupBox(outputFilesBox, QString(), inFiles(places.namingBox), kCaptionPoints);
    const auto inNaming = [&](const QRect &place) { return InsideBox(fileNamingBox, inFiles(place)); };
    // Sharing fileNamingBox as parent makes the two radio buttons exclude each other.
    sequentialNameButton = new QRadioButton(QStringLiteral("Sequential Filename"), fileNamingBox);
    originalNameButton = new QRadioButton(QStringLiteral("Original Filename"), fileNamingBox);
    sequentialNameButton->setGeometry(inNaming(places.sequentialName));
    originalNameButton->setGeometry(inNaming(places.originalName));
    for (QRadioButton *button : {sequentialNameButton, originalNameButton})
        button->setFont(LayoutFont(button->font(), kCaptionPoints));
    // Without this neither button would start checked, and Naming would report non-sequential
    // names.
    sequentialNameButton->setChecked(true);
    fileNamingLabel = LayoutControls::MakeLabel(outputFilesBox, QStringLiteral("File Naming:"),
                                                inFiles(places.namingLabel), Qt::AlignLeft, kCaptionPoints);
    // The label is a sibling created after the naming box, so it stacks above it, and its filled
    // background covers any part of the frame beneath.
    fileNamingLabel->setAutoFillBackground(true);

    resultCanvas = new BatchPreviewCanvas(destinationBox, inDestination(places.result));
    progressBar = MakeProgressBar(destinationBox, inDestination(places.progress));
}

BatchNaming FolderPairBatchWindow::Naming() const
{
    BatchNaming naming;
    naming.sequential = sequentialNameButton->isChecked();
    naming.jpeg = jpegCompressionBox->isChecked();
    return naming;
}
