// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/lazyiconstyle.h"

#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>

#include <optional>

namespace {

// Stands for one standard icon until something needs its pixels or sizes.
class LazyStyleIconEngine final : public QIconEngine
{
public:
    // Loads nothing yet. Of the option only the layout direction is copied, because the option
    // belongs to the caller and may be gone by the time the icon is drawn.
    LazyStyleIconEngine(const QStyle *style, QStyle::StandardPixmap which, const QStyleOption *option,
                        const QWidget *widget)
        : m_style(style), m_which(which), m_widget(widget)
    {
        if (option)
            m_direction = option->direction;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    // With a scale of 2, a size of 64 x 64 is asked for as 32 x 32 logical pixels at ratio 2.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // size is in device pixels here; QIcon wants logical ones.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("LazyStyleIconEngine"); }
    // The copy shares an icon already made; otherwise it makes its own on first use.
    QIconEngine *clone() const override { return new LazyStyleIconEngine(*this); }

private:
    // Every query above comes through here, and the first one makes the real icon. The style gets
    // a null option when the original call had none.
    const QIcon &icon()
    {
        if (!m_icon) {
            QStyleOption option;
            const QStyleOption *given = nullptr;
            if (m_direction) {
                option.direction = *m_direction;
                given = &option;
            }
            m_icon = m_style ? m_style->standardIcon(m_which, given, m_widget.data()) : QIcon();
        }
        return *m_icon;
    }

    // Guarded pointers, since an icon can outlive the style and the widget. If the style is gone
    // at first use, the icon is a null one.
    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<const QWidget> m_widget;
    std::optional<Qt::LayoutDirection> m_direction;
    // Empty means not asked for yet. A null QIcon stored here counts as made, so the style is not
    // asked again.
    std::optional<QIcon> m_icon;
};

} // namespace

LazyIconStyle::LazyIconStyle(const QString &key) : QProxyStyle(key) {}

QIcon LazyIconStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    // The engine is given the base style, not this one: asking this one would return another lazy
    // icon, and drawing would never reach a real picture. The QIcon owns the engine.
    return QIcon(new LazyStyleIconEngine(baseStyle(), which, option, widget));
}
