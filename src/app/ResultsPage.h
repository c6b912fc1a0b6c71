#pragma once

#include "skin/PictureButton.h"

#include <QLabel>
#include <QWidget>

#include <cstdint>

class SkinSource;

// The results page: component scores, the overall score and the links.
class ResultsPage : public QWidget
{
    Q_OBJECT

public:
    ResultsPage(const SkinSource& skin, QWidget* parent);

    // Fills the labels after a complete run, in the order the user reads them.
    void Fill(std::int32_t cpu, std::int32_t ram, std::int32_t hdd, std::int32_t gfx2d, std::int32_t gfx3d,
              std::int32_t overall);
    void ShowUploadNote(const QString& text);
    void HideUploadNote();
    void SetDralminVisible(bool visible);

signals:
    // WynikImg and OgolnyWynikLbl: the user's online results.
    void resultsClicked();
    // Label1: compare with others.
    void compareClicked();
    void dralminClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* cpu_;
    QLabel* ram_;
    QLabel* hdd_;
    QLabel* gfx2d_;
    QLabel* gfx3d_;
    QLabel* overall_;
    QLabel* picture_;
    QLabel* compare_;
    QLabel* uploadNote_;
    QLabel* dralmin_;
    QObject* pressed_ = nullptr;
};
