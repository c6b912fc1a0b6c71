/*
 * Builds the start-up splash window: a frameless, fixed-size widget with a logo covering it, a
 * progress bar running from 0 to kSteps, a fixed message line and a changeable step line. It is
 * centred on the primary screen when one exists. SetPosition and SetStep paint at once, and
 * Position reads back the bar's current value.
 */
#include "app/TSplashFrm.h"

#include "app/SkinSource.h"
#include "app/SkinStyle.h"
#include "skin/SkinLayout.h"

#include <QGuiApplication>
#include <QScreen>

TSplashFrm::TSplashFrm(const SkinSource& skin) : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashFrm"));
    setWindowTitle(QStringLiteral("Splash Screen"));
    setFixedSize(353, 166);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0x66, 0xCC));
    setPalette(palette);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("LogoImg"));
    // The logo has the same 353 by 166 size as setFixedSize, so it covers the whole window.
    logo->setGeometry(0, 0, 353, 166);
    logo->setPixmap(skin.Art(QStringLiteral("SplashLogo")));

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    bar_->setGeometry(SkinLayout::SplashBar());
    // The bar counts whole steps, so a position of 9 fills it.
    bar_->setRange(0, kSteps);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background: #0a4f96; border: none; }"
                                       "QProgressBar::chunk { background: #32cd32; }"));

    auto* text = SkinStyle::MakeLabel(QStringLiteral("UruchamianieLbl"),
                                      QStringLiteral("Trwa uruchamianie programu KESTROVA..."), this, SkinStyle::Body);
    text->setGeometry(SkinLayout::SplashLabel());
    text->setAlignment(Qt::AlignCenter);

    step_ = SkinStyle::MakeLabel(QStringLiteral("KrokLbl"), QString(), this, SkinStyle::Small);
    step_->setGeometry(SkinLayout::SplashStep());
    step_->setAlignment(Qt::AlignCenter);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashFrm::SetPosition(int position)
{
    bar_->setValue(position);
    // repaint paints synchronously, unlike update, which would wait for an event loop that
    // start-up is blocking.
    repaint();
}

int TSplashFrm::Position() const
{
    return bar_->value();
}

void TSplashFrm::SetStep(const QString& text)
{
    step_->setText(text);
    repaint();
}
