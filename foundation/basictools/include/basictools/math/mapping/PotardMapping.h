#pragma once

#include <string>
#include <vector>

namespace Brivant::MappingTools
{
/** A knob curve between a position in [0, 1] and a normalised value. */
class IPotardMapping
{
public:
    /** tag is the mapping tag the curve is made from, as GetTag gives it back. */
    explicit IPotardMapping(const std::string& tag) : mTag(tag) {}
    virtual ~IPotardMapping() = default;

    /** Position to normalised value (or to the parameter's own units when HasOwnRange). */
    virtual float ToValue(float position) const = 0;

    /** Normalised value to position. */
    virtual float ToPosition(float value) const = 0;

    /** True when ToValue already yields the parameter's own units. */
    virtual bool HasOwnRange() const { return false; }

    /** The tag the curve was created for. */
    const std::string& GetTag() const { return mTag; }

private:
    std::string mTag;
};

/** p^a ("linear" is order 1, "X(a)"). */
class PolynomialPotardMapping : public IPotardMapping
{
public:
    PolynomialPotardMapping(const std::string& tag, float order) : IPotardMapping(tag), mOrder(order) {}
    float ToValue(float position) const override;
    float ToPosition(float value) const override;

private:
    float mOrder;
};

/** 1 - (1 - p)^a ("InvX(a)"). */
class InvPolynomialPotardMapping : public IPotardMapping
{
public:
    InvPolynomialPotardMapping(const std::string& tag, float order) : IPotardMapping(tag), mOrder(order) {}
    float ToValue(float position) const override;
    float ToPosition(float value) const override;

private:
    float mOrder;
};

/** (e^(a p) - 1) k with k = 1 / (e^a - 1) ("Exp(a)"). */
class ExponentialPotardMapping : public IPotardMapping
{
public:
    ExponentialPotardMapping(const std::string& tag, float order);
    float ToValue(float position) const override;
    float ToPosition(float value) const override;

protected:
    float mOrder;
    float mNorm;
};

/** The exponential curve mirrored around the centre ("BipolarExp(a)"). */
class BipolarExpPotardMapping : public ExponentialPotardMapping
{
public:
    BipolarExpPotardMapping(const std::string& tag, float order) : ExponentialPotardMapping(tag, order) {}
    float ToValue(float position) const override;
    float ToPosition(float value) const override;
};

/** The polynomial curve mirrored around the centre ("BipolarX(a)"). */
class BipolarPolynomialPotardMapping : public IPotardMapping
{
public:
    BipolarPolynomialPotardMapping(const std::string& tag, float order) : IPotardMapping(tag), mOrder(order) {}
    float ToValue(float position) const override;
    float ToPosition(float value) const override;

private:
    float mOrder;
};

/** Base of the inverse-power curves. */
class InvPowPotardMapping : public IPotardMapping
{
public:
    InvPowPotardMapping(const std::string& tag, float order) : IPotardMapping(tag), mOrder(order) {}

protected:
    float mOrder;
};

/** Power curves on both sides of a movable centre ("BipolarVariableCenterInvPow(a,c)"). */
class BipolarVariableCenterInvPowPotardMapping : public InvPowPotardMapping
{
public:
    BipolarVariableCenterInvPowPotardMapping(const std::string& tag, float order, float centre)
        : InvPowPotardMapping(tag, order), mCentre(centre)
    {
    }
    float ToValue(float position) const override;
    float ToPosition(float value) const override;

private:
    float mCentre;
};

/** Audio-taper polynomial ("PotA"). */
class PotAMapping : public IPotardMapping
{
public:
    explicit PotAMapping(const std::string& tag) : IPotardMapping(tag) {}
    float ToValue(float position) const override;
    float ToPosition(float value) const override;
};

/** Fixed 21-point envelope-time table, 11 to 40000 ("EnveloppeTime"). */
class EnveloppeTimeMapping : public IPotardMapping
{
public:
    explicit EnveloppeTimeMapping(const std::string& tag) : IPotardMapping(tag) {}
    float ToValue(float position) const override;
    float ToPosition(float value) const override;
};

/** Fixed 10-point mixer-time table, 0 to 40525 ("MixerTime"). */
class MixerTimeMapping : public IPotardMapping
{
public:
    explicit MixerTimeMapping(const std::string& tag) : IPotardMapping(tag) {}
    float ToValue(float position) const override;
    float ToPosition(float value) const override;
};
} // namespace Brivant::MappingTools

namespace Brivant::Orvano
{
/** A curve read from one of the legacy digital synth's value tables ("OrvanoTable(name)"). */
class OrvanoPotardMapping : public MappingTools::IPotardMapping
{
public:
    /** Builds the named table's curve; false from IsKnownTable for an unknown name. */
    OrvanoPotardMapping(const std::string& tag, const std::string& tableName);

    /** True for the seven table names. */
    static bool IsKnownTable(const std::string& tableName);

    float ToValue(float position) const override;
    float ToPosition(float value) const override;
    bool HasOwnRange() const override { return true; }

private:
    std::vector<float> mTable;
    float mN = 0.0f;
    float mLow = 0.0f;
    float mHigh = 1.0f;
};
} // namespace Brivant::Orvano
