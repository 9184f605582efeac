#pragma once

#include <QByteArray>
#include <QHash>
#include <QVector>

namespace silk::mmath {

// Typesetting parameters of an OpenType math font, read from its "MATH"
// table. All values are in font design units; callers scale them by
// pixelSize / unitsPerEm. A table that is absent or damaged leaves
// isValid() false and every lookup empty; nothing here reads past the
// bytes it was given.
//
// Immutable after Parse(): safe to read from any thread.
class MathTable
{
public:
    // The table's constants, in the order the format stores them.
    enum Constant {
        ScriptPercentScaleDown,
        ScriptScriptPercentScaleDown,
        DelimitedSubFormulaMinHeight,
        DisplayOperatorMinHeight,
        MathLeading,
        AxisHeight,
        AccentBaseHeight,
        FlattenedAccentBaseHeight,
        SubscriptShiftDown,
        SubscriptTopMax,
        SubscriptBaselineDropMin,
        SuperscriptShiftUp,
        SuperscriptShiftUpCramped,
        SuperscriptBottomMin,
        SuperscriptBaselineDropMax,
        SubSuperscriptGapMin,
        SuperscriptBottomMaxWithSubscript,
        SpaceAfterScript,
        UpperLimitGapMin,
        UpperLimitBaselineRiseMin,
        LowerLimitGapMin,
        LowerLimitBaselineDropMin,
        StackTopShiftUp,
        StackTopDisplayStyleShiftUp,
        StackBottomShiftDown,
        StackBottomDisplayStyleShiftDown,
        StackGapMin,
        StackDisplayStyleGapMin,
        StretchStackTopShiftUp,
        StretchStackBottomShiftDown,
        StretchStackGapAboveMin,
        StretchStackGapBelowMin,
        FractionNumeratorShiftUp,
        FractionNumeratorDisplayStyleShiftUp,
        FractionDenominatorShiftDown,
        FractionDenominatorDisplayStyleShiftDown,
        FractionNumeratorGapMin,
        FractionNumDisplayStyleGapMin,
        FractionRuleThickness,
        FractionDenominatorGapMin,
        FractionDenomDisplayStyleGapMin,
        SkewedFractionHorizontalGap,
        SkewedFractionVerticalGap,
        OverbarVerticalGap,
        OverbarRuleThickness,
        OverbarExtraAscender,
        UnderbarVerticalGap,
        UnderbarRuleThickness,
        UnderbarExtraDescender,
        RadicalVerticalGap,
        RadicalDisplayStyleVerticalGap,
        RadicalRuleThickness,
        RadicalExtraAscender,
        RadicalKernBeforeDegree,
        RadicalKernAfterDegree,
        RadicalDegreeBottomRaisePercent,
        ConstantCount
    };

    // One ready-made larger form of a glyph and its size along the stretch
    // direction.
    struct Variant
    {
        quint32 glyph = 0;
        int advance = 0;
    };
    // One piece of a glyph built from parts (bottom to top, or left to right).
    struct Part
    {
        quint32 glyph = 0;
        int startConnector = 0;
        int endConnector = 0;
        int fullAdvance = 0;
        bool extender = false;
    };
    struct Construction
    {
        QVector<Variant> variants; // smallest first
        QVector<Part> parts; // empty when the glyph has no assembly
    };

    // Returns false (and leaves the table invalid) when the bytes are not a
    // well-formed MATH table.
    bool Parse(const QByteArray &table);

    bool isValid() const { return valid_; }
    int constant(Constant c) const { return constants_[c]; }
    // 0 when the glyph has none.
    int italicCorrection(quint32 glyph) const { return italics_.value(glyph, 0); }
    // Horizontal position of the accent attachment point; -1 when absent.
    int topAccentAttachment(quint32 glyph) const { return accents_.value(glyph, -1); }
    int minConnectorOverlap() const { return minConnectorOverlap_; }
    // nullptr when the glyph does not stretch in that direction.
    const Construction *vertical(quint32 glyph) const;
    const Construction *horizontal(quint32 glyph) const;

    // Reads the font's script-size forms (the "ssty" feature of its "GSUB"
    // table). Returns false, keeping none, when the table is damaged.
    bool ParseScriptForms(const QByteArray &gsub);
    // The form of the glyph drawn at script (level 1) or scriptscript
    // (level 2) size; the glyph itself when the font has none.
    quint32 scriptForm(quint32 glyph, int level) const;

private:
    bool valid_ = false;
    int constants_[ConstantCount] = {};
    int minConnectorOverlap_ = 0;
    QHash<quint32, int> italics_;
    QHash<quint32, int> accents_;
    QHash<quint32, Construction> vertical_;
    QHash<quint32, Construction> horizontal_;
    QHash<quint32, QVector<quint32>> scriptForms_; // level 1 first

    friend class MathTableReader;
};

} // namespace silk::mmath
