// A library with the product's runtime, whose handler lasts long enough for a test to look at.

#include <exception>

extern "C" __declspec(dllexport) bool IsHandlingAnException()
{
    return std::current_exception() != nullptr;
}

extern "C" __declspec(dllexport) void CallFromAHandler(void (*function)())
{
    try
    {
        throw std::exception();
    }
    catch (const std::exception&)
    {
        function();
    }
}
