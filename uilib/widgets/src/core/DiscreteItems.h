#pragma once

namespace Brivant::JuceBrivantLib::DiscreteItems
{
/** The normalised value that selects item of a discrete parameter of count items: item / (count - 1), 0 for one item. */
inline float ValueOfItem(int item, int count)
{
    return count <= 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(count - 1);
}
} // namespace Brivant::JuceBrivantLib::DiscreteItems
