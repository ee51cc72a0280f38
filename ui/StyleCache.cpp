#include "ui/StyleCache.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace ui
{

namespace
{

class SharedPaletteStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    // The palette drawn with for `palette`: the first one seen with the same colours. Null
    // when the table is full (only a program making ever new colours fills it).
    const QPalette* shared(const QPalette& palette) const
    {
        const qint64 identity = palette.cacheKey();
        if (const auto it = m_byIdentity.constFind(identity); it != m_byIdentity.constEnd())
            return &m_palettes.at(*it);
        qsizetype index = m_palettes.indexOf(palette);
        if (index < 0) {
            if (m_palettes.size() >= kMaxPalettes)
                return nullptr;
            m_palettes.append(palette);
            index = m_palettes.size() - 1;
        }
        // Identities of palettes long gone pile up here too; forgetting them only costs a
        // search of the table.
        if (m_byIdentity.size() >= kMaxIdentities)
            m_byIdentity.clear();
        m_byIdentity.insert(identity, index);
        return &m_palettes.at(index);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;

private:
    static constexpr qsizetype kMaxPalettes = 256;
    static constexpr qsizetype kMaxIdentities = 4096;

    mutable QList<QPalette> m_palettes;
    mutable QHash<qint64, qsizetype> m_byIdentity;
};

// Puts the shared palette into the option for one drawing call and the control's own back
// after it. The option is the caller's (the widget's paint event made it); it is not const.
class SharedPaletteScope
{
public:
    SharedPaletteScope(const SharedPaletteStyle& style, const QStyleOption* option)
    {
        if (!option)
            return;
        const QPalette* shared = style.shared(option->palette);
        if (!shared || shared->isCopyOf(option->palette))
            return;
        m_option = const_cast<QStyleOption*>(option);
        m_own = m_option->palette;
        m_option->palette = *shared;
        m_option->palette.setCurrentColorGroup(m_own.currentColorGroup());
    }
    ~SharedPaletteScope()
    {
        if (m_option)
            m_option->palette = m_own;
    }
    SharedPaletteScope(const SharedPaletteScope&) = delete;
    SharedPaletteScope& operator=(const SharedPaletteScope&) = delete;

private:
    QStyleOption* m_option = nullptr;
    QPalette m_own;
};

void SharedPaletteStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const
{
    const SharedPaletteScope scope(*this, option);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SharedPaletteStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const SharedPaletteScope scope(*this, option);
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SharedPaletteStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                            QPainter* painter, const QWidget* widget) const
{
    const SharedPaletteScope scope(*this, option);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace

void shareStylePictures()
{
    static QPointer<QStyle> installed;
    if (!qApp || (installed && QApplication::style() == installed))
        return;
    // The same style as before, wrapped.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    installed = new SharedPaletteStyle(base);
    QApplication::setStyle(installed);
}

} // namespace ui
