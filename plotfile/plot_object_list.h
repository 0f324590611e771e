#pragma once
// The editable objects of one 2D plot (plot_object_base.h) with the
// plot's extents and its layers: loading a plot file, saving it again,
// drawing the objects of visible layers, and the layer operations.
//
// The layers live in a plot_layer_tree, a plain model (name, id, check
// mark = visible, order, selection) that the plot window shows in its
// layer tree. A plot window's own list and its selection list share one
// tree; a list without a tree has no layers, draws nothing and reports
// every layer invisible.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plotfile/plot_object_base.h"

struct plot_layer_node {
    std::string name;
    int32_t id = 0;
    bool checked = true;  // visible
};

class plot_layer_tree {
public:
    int count() const { return static_cast<int>(nodes_.size()); }
    const plot_layer_node& node(int i) const { return nodes_[static_cast<size_t>(i)]; }
    plot_layer_node& node(int i) { return nodes_[static_cast<size_t>(i)]; }
    // Index of the selected node, -1 when none.
    int selected() const { return selected_; }
    void select(int i) { selected_ = (i >= 0 && i < count()) ? i : -1; }
    void set_checked(int i, bool on);
    int add(const plot_layer_node& n);
    void remove(int i);
    void clear();
    // An update bracket: a view repaints once at the end of the outermost.
    void begin_update() { ++updating_; }
    void end_update();
    bool updating() const { return updating_ > 0; }
    // Told after every change outside an update and at the end of one.
    std::function<void()> changed;

private:
    void notify();
    std::vector<plot_layer_node> nodes_;
    int selected_ = -1;
    int updating_ = 0;
};

class TVskList {
public:
    explicit TVskList(bool owns_objects);
    ~TVskList();
    TVskList(const TVskList&) = delete;
    TVskList& operator=(const TVskList&) = delete;

    int Add(TVSBase* object);
    TVSBase* GetItem(int index) const { return items_[static_cast<size_t>(index)]; }
    int Count() const { return static_cast<int>(items_.size()); }
    // The former index, -1 when the object is not in the list.
    int Remove(TVSBase* object);
    TVSBase* Last() const { return items_.empty() ? nullptr : items_.back(); }
    // Moves the object at from to the position to (the others close up).
    void Move(int from, int to);
    // Removes (and, in an owning list, frees) every object the test picks,
    // in one pass; the others keep their order. The number removed.
    int RemoveIf(const std::function<bool(TVSBase*)>& pick);
    void Clear();
    void ResetExtents();
    void WidenExtents(double x_min, double x_max, double y_min, double y_max, double z_min, double z_max);
    void WidenBounds(const world_rect& r);
    void ComputeExtents(double& x_min, double& y_min, double& x_max, double& y_max);
    // Reads the plot's objects (after the ones there with append). A file
    // that cannot be read, or the damage that stopped the reader (the
    // objects before it stay), is returned for the caller to show.
    io_error LoadFromFile(const std::string& file_name, bool append);
    // Writes the plot (the old file is replaced only by a whole new one).
    // False when it could not be written, with the reason in failure when
    // one is given.
    bool SaveToFile(const std::string& file_name, std::string* failure = nullptr);
    void Draw(vsk2can_object& renderer);
    void DrawHandles(vsk2can_object& renderer, bool vertex);
    // Index of the first node with the name (without regard to case) and
    // the id; -1 when none or without a tree.
    int FindLayer(const std::string& name, int32_t id) const;
    // Index of the new node; -1 without a tree or when the layer exists.
    int AddLayer(int32_t id, const std::string& name, bool select, bool visible);
    bool LayerVisible(int32_t id) const;
    // Deletes the selected layer with its objects. The caller is told
    // when the last layer would go (nothing is deleted) and asked to
    // confirm deleting the objects on the layer; without a confirmation
    // nothing is deleted. True when objects were deleted.
    struct layer_delete_questions {
        std::function<void(const std::string& text)> refuse;
        std::function<bool(const std::string& question)> confirm;
    };
    bool DeleteCurrentLayer(const layer_delete_questions& ask);

    bool Loading = false;
    double XMin = 0, XMax = 100, YMin = 0, YMax = 100, ZMin = 0, ZMax = 0;
    double HitTolerance = 0;
    plot_layer_tree* LayerTree = nullptr;
    double Scale = 1.0;

    // The pattern and symbol library files that loading and saving use;
    // empty: the settings TABLES / PATTERN_TABLE and SYMBOL_TABLE.
    std::string pattern_file;
    std::string symbol_file;

private:
    void library_files(std::string& patterns, std::string& symbols) const;
    void write_plot_file(const std::string& file_name);
    bool owns_;
    std::vector<TVSBase*> items_;
};
