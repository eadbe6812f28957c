// page_refresh.cpp - the public table that refreshes itself in place.
#include "page_refresh.h"

namespace
{

// The script: its first line is filled in with the period and the tag. It keeps
// the page's script and noscript elements and replaces every other node of the
// body with those of the page it fetched; data-updates on the body counts the
// redraws.
const char script_body[] = R"JS(  function again() { setTimeout(refresh, every); }
  function kept(n) { return n.nodeName === "SCRIPT" || n.nodeName === "NOSCRIPT"; }
  function refresh() {
    var x = new XMLHttpRequest();
    x.open("GET", location.href, true);
    x.setRequestHeader("If-None-Match", shown);
    x.onload = function () {
      var tag = x.getResponseHeader("ETag");
      if (x.status === 200 && tag !== shown) {
        var page = new DOMParser().parseFromString(x.responseText, "text/html");
        var body = document.body;
        Array.prototype.slice.call(body.childNodes).forEach(function (n) {
          if (!kept(n)) body.removeChild(n);
        });
        Array.prototype.slice.call(page.body.childNodes).forEach(function (n) {
          if (!kept(n)) body.appendChild(document.importNode(n, true));
        });
        shown = tag || shown;
        body.setAttribute("data-updates", ++updates);
      }
      again();
    };
    x.onerror = again;
    x.send();
  }
  again();
})();
</script>)JS";

} // namespace

std::string page_refresh_markup(int seconds, const std::string &tag)
{
    if (seconds <= 0)
        return "";
    // the tag is hexadecimal digits, "-gz" and its quotes: nothing a script string
    // between single quotes has to escape
    for (const char ch : tag)
        if (!(ch == '"' || ch == '-' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z')))
            return "";
    // a day at most: a browser takes a longer timer as none and would ask at once
    const std::string period = std::to_string(seconds < 86400 ? seconds : 86400);
    return "<noscript><meta http-equiv=\"refresh\" content=\"" + period + "\"></noscript>\n" +
           "<script>\n(function () {\n  var every = " + period + " * 1000, shown = '" + tag +
           "', updates = 0;\n" + script_body;
}
