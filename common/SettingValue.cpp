#include "common/SettingValue.h"

#include "common/SettingKeys.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace
{

// A decimal number with optional blanks around it, a sign, a decimal point or comma and an
// exponent, as the conversion the settings were written for accepts them.
std::optional<double> settingToDouble(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^[ \\t]*([+-]?(?:[0-9]+(?:[.,][0-9]*)?|[.,][0-9]+)(?:[eE][+-]?[0-9]+)?)[ \\t]*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString n = m.captured(1);
    n.replace(u',', u'.');
    bool ok = false;
    const double v = n.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<qint32> settingToInt(const QString& text)
{
    const std::optional<double> v = settingToDouble(text);
    if (!v)
        return std::nullopt;
    const double r = std::nearbyint(*v); // the default rounding mode: halves to even
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(r);
}

std::optional<quint8> settingToByte(const QString& text)
{
    const std::optional<qint32> v = settingToInt(text);
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return static_cast<quint8>(*v);
}

bool settingIsOne(const QString& text)
{
    return settingToInt(text) == 1;
}

qint32 settingIntOr(const QString& text, qint32 fallback)
{
    return settingToInt(text).value_or(fallback);
}

quint8 settingVisibility(const QString& text)
{
    static const quint8 fallback = *settingToByte(settings::General::Visibilité.defaultValue.toString());
    return settingToByte(text).value_or(fallback);
}
