#pragma once
#include <optional>
#include <QString>

// Numeric settings are stored as text and converted by their readers, rounding halves to
// even. Every reader goes through these helpers, so a missing or non-numeric value gets
// one sound meaning everywhere: a flag counts as not set, a number as absent.

// The text as a signed 32-bit integer (blanks allowed around it, a decimal part rounded
// halves to even), or nothing when it is not a number or does not fit.
std::optional<qint32> settingToInt(const QString& text);

// The text as an unsigned 8-bit integer, or nothing when it is not a number or not in 0..255.
std::optional<quint8> settingToByte(const QString& text);

// True only when the text converts to exactly 1.
bool settingIsOne(const QString& text);

// The integer, or `fallback` when the text does not convert.
qint32 settingIntOr(const QString& text, qint32 fallback);

// `[General] Visibilité` as a percentage: the key's default, 90, when it does not convert.
quint8 settingVisibility(const QString& text);
