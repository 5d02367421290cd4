// The entries of an IOCContainer: each knows its type and name and hands out an instance.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace Faltrix {

class IOCFactoryInterface {
public:
    virtual ~IOCFactoryInterface() = default;

    virtual const std::type_info& getType() const = 0;
    virtual const std::wstring& getName() const = 0;
    // Points to an object of the type that getType tells.
    virtual std::shared_ptr<void> createInstance() = 0;
};

template <typename T>
class IOCBaseFactory : public IOCFactoryInterface {
public:
    explicit IOCBaseFactory(std::wstring name) : name_(std::move(name)) {}

    const std::type_info& getType() const override { return typeid(T); }
    const std::wstring& getName() const override { return name_; }
    std::shared_ptr<void> createInstance() override { return getInstance(); }
    virtual std::shared_ptr<T> getInstance() = 0;

private:
    std::wstring name_;
};

// Gives every caller the same object.
template <typename T>
class IOCInstanceReturningFactory : public IOCBaseFactory<T> {
public:
    IOCInstanceReturningFactory(std::wstring name, std::shared_ptr<T> instance)
        : IOCBaseFactory<T>(std::move(name)), instance_(std::move(instance))
    {}

    std::shared_ptr<T> getInstance() override { return instance_; }

private:
    std::shared_ptr<T> instance_;
};

} // namespace Faltrix
