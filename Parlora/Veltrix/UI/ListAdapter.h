#pragma once

#include "Parlora/Veltrix/UI/IListAdapterItemConverter.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Veltrix::UI {

// Mirrors a data list into a collection of elements through a converter. With
// NotifyOnChange every change updates the collection at once; without it changes wait for
// NotifyDataSetChanged (or a later change with it on). An update hands the converter the
// element now at each item's place for reuse. TElement is a pointer-like handle (null
// shows nothing); items are ordered (they key the item-to-element map) and unique. UI
// thread only.
template <typename TItem, typename TElement>
class ListAdapter {
public:
    using Converter = IListAdapterItemConverter<TItem, TElement>;

    // The target collection and the converter stay with the caller and must outlive the
    // adapter. The collection is emptied.
    ListAdapter(std::vector<TElement>& targetCollection, Converter& converter)
        : m_targetCollection(targetCollection), m_itemConverter(converter)
    {
        m_targetCollection.clear();
    }

    int Count() const { return static_cast<int>(m_list.size()); }
    bool NotifyOnChange = false;

    void NotifyDataSetChanged()
    {
        m_dataChanged = true;
        UpdateTargetCollection();
    }

    void Clear()
    {
        m_list.clear();
        Changed();
    }
    void Add(TItem item)
    {
        m_list.push_back(std::move(item));
        Changed();
    }
    void Remove(const TItem& item)
    {
        const auto found = std::find(m_list.begin(), m_list.end(), item);
        if (found == m_list.end())
            return;
        m_list.erase(found);
        Changed();
    }
    void Sort(const std::function<bool(const TItem&, const TItem&)>& less)
    {
        std::stable_sort(m_list.begin(), m_list.end(), less);
        m_orderChanged = true;
        if (!NotifyOnChange)
            return;
        if (m_dataChanged)
            UpdateTargetCollection();
        else
            ReorderElements();
    }

private:
    void Changed()
    {
        m_dataChanged = true;
        if (NotifyOnChange)
            UpdateTargetCollection();
    }

    void UpdateTargetCollection()
    {
        m_dataChanged = m_orderChanged = false;
        m_listToElementMapping.clear();
        std::vector<TElement> kept;
        for (std::size_t i = 0; i < m_list.size(); ++i) {
            TElement existing = i < m_targetCollection.size() ? m_targetCollection[i] : TElement{};
            TElement element = m_itemConverter.CreateOrUpdateElement(m_list[i], existing);
            if (!element)
                continue;
            m_listToElementMapping.insert_or_assign(m_list[i], element);
            kept.push_back(element);
        }
        m_targetCollection = std::move(kept);
    }

    void ReorderElements()
    {
        m_orderChanged = false;
        m_targetCollection.clear();
        for (const TItem& item : m_list) {
            if (const auto found = m_listToElementMapping.find(item); found != m_listToElementMapping.end())
                m_targetCollection.push_back(found->second);
        }
    }

    std::vector<TElement>& m_targetCollection;
    Converter& m_itemConverter;
    std::vector<TItem> m_list;
    std::map<TItem, TElement> m_listToElementMapping;
    bool m_dataChanged = false;
    bool m_orderChanged = false;
};

} // namespace Veltrix::UI
