// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

// The application's style, but its standard icons are made only when first
// drawn. Qt's own icons are pictures read through the image-format plugins
// and the icon theme; a menu bar asks for one as it is built, so without this
// every start would load those plugins for an icon that is rarely shown.
class LazyIconStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    // key: the style to wrap, as QStyleFactory names it.
    explicit LazyIconStyle(const QString &key);

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
