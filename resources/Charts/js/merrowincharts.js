/* Merrowin chart renderer.
 *
 * Draws the charts of the chart page from the chart files the charts window writes: the element
 * with the id "chart" names the dashboard file in its data-xmlfile attribute; the dashboard
 * stacks the chart views, and each chart file declares its series (spline lines and bars with
 * their points), its axes (range, step, title), its tooltips and its bar hover colour. Points
 * without a value leave a gap. The plot area is lined up with the page's month row, so the day
 * table and the month cells stand under their points.
 *
 * What was drawn is kept in window.merrowinCharts for whoever looks at the page from outside.
 */
(function ($) {
    "use strict";

    var state = { ready: false, error: null, charts: [] };
    window.merrowinCharts = state;

    var DEFAULT_COLOR = "#00A0DB";

    function load(url, done, fail) {
        var request = new XMLHttpRequest();
        request.open("GET", url, true);
        request.overrideMimeType("text/xml");
        request.onload = function () {
            var doc = new DOMParser().parseFromString(request.responseText, "text/xml");
            if (!request.responseText || doc.getElementsByTagName("parsererror").length > 0)
                fail(url);
            else
                done(doc);
        };
        request.onerror = function () { fail(url); };
        request.send();
    }

    function children(element, name) {
        var found = [];
        if (!element)
            return found;
        for (var node = element.firstElementChild; node; node = node.nextElementSibling)
            if (node.nodeName === name)
                found.push(node);
        return found;
    }

    // The first element along a path of child names ("chart_settings/axes/y_axis").
    function child(element, path) {
        var parts = path.split("/");
        for (var i = 0; element && i < parts.length; i++)
            element = children(element, parts[i])[0] || null;
        return element;
    }

    function attr(element, name, fallback) {
        if (!element || !element.hasAttribute(name))
            return fallback;
        return element.getAttribute(name);
    }

    function enabled(element, fallback) {
        var value = attr(element, "enabled", null);
        return value === null ? fallback : value.toLowerCase() === "true";
    }

    function number(text, fallback) {
        var value = parseFloat(text);
        return isNaN(value) ? fallback : value;
    }

    function color(text, fallback) {
        if (!text)
            return fallback;
        var rgb = /^\s*rgb\s*\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)\s*$/i.exec(text);
        return rgb ? "rgb(" + rgb[1] + "," + rgb[2] + "," + rgb[3] + ")" : text;
    }

    // A tooltip or label format: "{%SeriesName}: {%Value}{numDecimals:0}".
    function formatter(element) {
        var format = element ? $.trim(element.textContent) : "{%Value}";
        return function (seriesName, value) {
            return format.replace(/\{%SeriesName\}/g, seriesName)
                .replace(/\{%Value\}(\{numDecimals:(\d+)\})?/g, function (all, part, decimals) {
                    return decimals === undefined ? String(value) : Number(value).toFixed(parseInt(decimals, 10));
                });
        };
    }

    function readAxis(element) {
        var scale = child(element, "scale");
        var title = child(element, "title");
        return {
            name: attr(element, "name", ""),
            enabled: enabled(element, true),
            titleSize: number(attr(child(title, "font"), "size"), 11),
            min: number(attr(scale, "minimum"), 0),
            max: number(attr(scale, "maximum"), 10),
            step: number(attr(scale, "major_interval"), null),
            title: title && enabled(title, true) ? $.trim((child(title, "text") || {}).textContent || "") : "",
            labels: formatter(child(element, "labels/format"))
        };
    }

    function readChart(doc) {
        var chart = child(doc.documentElement, "charts/chart");
        var settings = child(chart, "data_plot_settings");
        var styles = {};
        children(child(chart, "styles"), "bar_style").forEach(function (style) {
            var fill = child(style, "states/hover/fill");
            styles[attr(style, "name", "")] = fill && enabled(fill, true) ? color(attr(fill, "color", null), null) : null;
        });
        var axes = { main: readAxis(child(chart, "chart_settings/axes/y_axis")), extra: {} };
        children(child(chart, "chart_settings/axes/extra"), "y_axis").forEach(function (axis) {
            var read = readAxis(axis);
            axes.extra[read.name] = read;
        });
        var border = children(child(chart, "chart_settings/chart_background"), "border").filter(function (b) {
            return enabled(b, true);
        })[0];
        var series = children(child(chart, "data"), "series").map(function (element) {
            var points = children(element, "point").map(function (point) {
                var y = $.trim(attr(point, "y", ""));
                return { name: attr(point, "name", ""), y: y === "" ? null : number(y, null), style: attr(point, "style", null) };
            });
            return {
                type: attr(element, "type", "Line"),
                name: attr(element, "name", ""),
                axis: attr(element, "y_axis", axes.main.name),
                color: color(attr(element, "color", null), DEFAULT_COLOR),
                points: points
            };
        });
        return {
            series: series,
            axes: axes,
            border: border ? { color: color(attr(border, "color", null), "#CCCCCC"), width: number(attr(border, "thickness"), 1) } : null,
            barPadding: number(attr(child(settings, "bar_series"), "group_padding"), 0.3),
            barTooltip: formatter(child(settings, "bar_series/tooltip_settings/format")),
            lineTooltip: formatter(child(settings, "line_series/tooltip_settings/format")),
            lineWidth: number(attr(child(settings, "line_series/line_style/line"), "thickness"), 2),
            hoverStyles: styles
        };
    }

    // Monotone cubic interpolation of each run of points with values, `steps` pieces per gap
    // between two days; a gap in the values leaves a gap in the line.
    function spline(values, steps) {
        var out = [];
        var run = [];
        function flush() {
            if (run.length === 1)
                out.push([run[0][0], run[0][1]]);
            if (run.length > 1) {
                var n = run.length, d = [], m = [], i;
                for (i = 0; i < n - 1; i++)
                    d.push((run[i + 1][1] - run[i][1]) / (run[i + 1][0] - run[i][0]));
                m.push(d[0]);
                for (i = 1; i < n - 1; i++)
                    m.push(d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2);
                m.push(d[n - 2]);
                for (i = 0; i < n - 1; i++) {
                    if (d[i] === 0) {
                        m[i] = 0;
                        m[i + 1] = 0;
                        continue;
                    }
                    var a = m[i] / d[i], b = m[i + 1] / d[i], s = a * a + b * b;
                    if (s > 9) {
                        var t = 3 / Math.sqrt(s);
                        m[i] = t * a * d[i];
                        m[i + 1] = t * b * d[i];
                    }
                }
                for (i = 0; i < n - 1; i++) {
                    var x0 = run[i][0], x1 = run[i + 1][0], y0 = run[i][1], y1 = run[i + 1][1], h = x1 - x0;
                    for (var k = 0; k < steps; k++) {
                        var u = k / steps, u2 = u * u, u3 = u2 * u;
                        out.push([x0 + u * h,
                            (2 * u3 - 3 * u2 + 1) * y0 + (u3 - 2 * u2 + u) * h * m[i] + (-2 * u3 + 3 * u2) * y1 + (u3 - u2) * h * m[i + 1]]);
                    }
                }
                out.push([run[n - 1][0], run[n - 1][1]]);
            }
            if (run.length > 0)
                out.push(null);
            run = [];
        }
        values.forEach(function (value, index) {
            if (value === null)
                flush();
            else
                run.push([index, value]);
        });
        flush();
        return out;
    }

    function flotAxis(axis, position) {
        return {
            show: axis.enabled,
            reserveSpace: true,
            position: position,
            min: axis.min,
            max: axis.max,
            autoScale: "none",
            tickSize: axis.step,
            tickFormatter: function (value) { return axis.labels("", value); },
            axisLabel: axis.title || null,
            gridLines: position === "left",
            font: { size: 10, lineHeight: 12, family: "Arial, Helvetica, sans-serif", color: "#545454" }
        };
    }

    var tooltip = null;

    function showTooltip(text, x, y) {
        if (!tooltip)
            tooltip = $("<div id=\"merrowin_tooltip\"></div>").appendTo("body");
        tooltip.text(text).css({ left: x + 12, top: Math.max(0, y - 28) }).show();
    }

    function drawChart(holder, chart, margin, range) {
        var count = pointCount(chart);
        var extraNames = Object.keys(chart.axes.extra);
        var axisIndex = function (name) {
            var i = extraNames.indexOf(name);
            return i < 0 ? 1 : i + 2;
        };
        var width = Math.max(1, holder.width());
        var steps = Math.max(1, Math.min(12, Math.floor(width / Math.max(1, count) / 3)));
        var data = [];
        // Bars first, so that the lines are drawn over them.
        var ordered = chart.series.filter(function (s) { return s.type.toLowerCase() === "bar"; })
            .concat(chart.series.filter(function (s) { return s.type.toLowerCase() !== "bar"; }));
        ordered.forEach(function (s) {
            var values = s.points.map(function (p) { return p.y; });
            var yaxis = axisIndex(s.axis);
            if (s.type.toLowerCase() === "bar") {
                var styled = s.points.filter(function (p) { return p.style; })[0];
                var hover = styled ? chart.hoverStyles[styled.style] : null;
                data.push({
                    label: s.name, kind: "bar", yaxis: yaxis, color: s.color, shadowSize: 0,
                    highlightColor: hover || undefined,
                    data: values.map(function (v, i) { return [i, v]; }),
                    bars: { show: true, align: "center", barWidth: [Math.max(0.1, 1 - chart.barPadding), true], fill: 1, lineWidth: 0 },
                    lines: { show: false }
                });
            } else {
                data.push({
                    kind: "line", yaxis: yaxis, color: s.color, shadowSize: 0, hoverable: false,
                    data: spline(values, steps),
                    lines: { show: true, lineWidth: chart.lineWidth }
                });
                data.push({
                    label: s.name, kind: "line", yaxis: yaxis, color: s.color, shadowSize: 0,
                    data: values.map(function (v, i) { return [i, v]; }),
                    lines: { show: false },
                    points: { show: true, radius: count > 120 ? 0.5 : 2, lineWidth: 1, fill: 1, fillColor: s.color }
                });
            }
        });
        var yaxes = [flotAxis(chart.axes.main, "left")];
        extraNames.forEach(function (name) { yaxes.push(flotAxis(chart.axes.extra[name], "right")); });
        var options = {
            legend: { show: false },
            xaxis: {
                show: false, autoScale: "none",
                min: range ? range.min : -0.5, max: range ? range.max : Math.max(0.5, count - 0.5)
            },
            yaxes: yaxes,
            grid: {
                hoverable: true, autoHighlight: true, mouseActiveRadius: 12,
                borderWidth: chart.border ? chart.border.width : 0,
                borderColor: chart.border ? chart.border.color : null,
                minBorderMargin: 0,
                margin: margin
            }
        };
        var plot = $.plot(holder, data, options);
        holder.off("plothover").on("plothover", function (event, pos, item) {
            if (!item) {
                if (tooltip)
                    tooltip.hide();
                return;
            }
            var format = item.series.kind === "bar" ? chart.barTooltip : chart.lineTooltip;
            showTooltip(format(item.series.label, item.datapoint[1]), pos.pageX, pos.pageY);
        });
        holder.off("mouseleave.merrowin").on("mouseleave.merrowin", function () {
            if (tooltip)
                tooltip.hide();
        });
        return plot;
    }

    function pointCount(chart) {
        var count = 0;
        chart.series.forEach(function (s) { count = Math.max(count, s.points.length); });
        return count;
    }

    // Draws a chart so that its plot area spans the month row, and, on a page with a day table,
    // so that each point stands over its day's column.
    function drawAligned(holder, chart) {
        var plot = drawChart(holder, chart, 0, null);
        var months = $("#months");
        if (months.length === 0 || months.outerWidth() === 0)
            return plot;
        var offset = plot.getPlotOffset();
        var rowLeft = months.offset().left;
        var rowRight = rowLeft + months.outerWidth();
        var left = rowLeft - holder.offset().left;
        var right = holder.offset().left + holder.outerWidth() - rowRight;
        var margin = {
            left: Math.max(0, Math.round(left - offset.left)),
            right: Math.max(0, Math.round(right - offset.right)),
            top: 0,
            bottom: 0
        };
        var range = null;
        var count = pointCount(chart);
        var cells = $("#tools tr.grid td");
        if (count > 1 && cells.length === count && cells.first().outerWidth() > 0) {
            var first = cells.first(), last = cells.last();
            var c0 = first.offset().left + first.outerWidth() / 2;
            var c1 = last.offset().left + last.outerWidth() / 2;
            var scale = (c1 - c0) / (count - 1);
            if (scale > 0)
                range = { min: -(c0 - rowLeft) / scale, max: count - 1 + (rowRight - c1) / scale };
        }
        if (margin.left === 0 && margin.right === 0 && !range)
            return plot;
        return drawChart(holder, chart, margin, range);
    }

    function summary(chart, plot) {
        return {
            series: chart.series.map(function (s) {
                return {
                    name: s.name, type: s.type, color: s.color, points: s.points.length,
                    values: s.points.filter(function (p) { return p.y !== null; }).length
                };
            }),
            plotWidth: plot.width(),
            plotHeight: plot.height(),
            plotLeft: plot.getPlotOffset().left
        };
    }

    function fail(container, what) {
        state.error = "Could not read " + what;
        container.empty().append($("<p class=\"merrowin-failure\"></p>").text("The charts could not be drawn: " + what + " is missing or damaged."));
        state.ready = true;
    }

    // The height the chart row may take: what the window leaves beside the page's other rows.
    function availableHeight(container) {
        var own = container.height();
        var rest = document.documentElement.scrollHeight - own;
        return Math.max(own, window.innerHeight - Math.max(0, rest) - 4, 120);
    }

    function render() {
        var container = $("#chart");
        if (container.length === 0)
            return;
        var dashboardFile = container.attr("data-xmlfile");
        load(dashboardFile, function (dashboard) {
            var views = children(child(dashboard.documentElement, "dashboard/view/vbox"), "view").filter(function (v) {
                return attr(v, "type", "Chart") === "Chart" && attr(v, "source", "");
            });
            var charts = new Array(views.length);
            var pending = views.length;
            if (pending === 0) {
                fail(container, dashboardFile);
                return;
            }
            views.forEach(function (view, index) {
                load(attr(view, "source", ""), function (doc) {
                    charts[index] = { read: readChart(doc), height: attr(view, "height", "50%") };
                    if (--pending === 0)
                        drawAll(container, charts);
                }, function (url) {
                    pending = -1;
                    fail(container, url);
                });
            });
        }, function (url) { fail(container, url); });
    }

    // The axis titles in the size the chart files declare.
    function titleStyle(charts) {
        var size = charts.length > 0 ? charts[0].read.axes.main.titleSize : 11;
        $("#merrowin_title_style").remove();
        $("<style id=\"merrowin_title_style\"></style>")
            .text("#chart .axisLabels { font-size: " + size + "px; }")
            .appendTo("head");
    }

    function drawAll(container, charts) {
        titleStyle(charts);
        var total = availableHeight(container);
        container.children("div.merrowin-view").remove();
        container.css("height", total + "px");
        state.charts = charts.map(function (chart) {
            var share = parseFloat(chart.height);
            var height = Math.floor(total * (isNaN(share) ? 1 / charts.length : share / 100));
            var holder = $("<div class=\"merrowin-view\"></div>").css({ width: "100%", height: height + "px" }).appendTo(container);
            return summary(chart.read, drawAligned(holder, chart.read));
        });
        state.ready = true;
        var resizeTimer = null;
        $(window).off("resize.merrowin").on("resize.merrowin", function () {
            clearTimeout(resizeTimer);
            resizeTimer = setTimeout(function () {
                container.css("height", "");
                drawAll(container, charts);
            }, 150);
        });
    }

    $(function () {
        $("<link rel=\"stylesheet\" type=\"text/css\" href=\"styles/style.css\" />").appendTo("head");
        render();
    });
})(jQuery);
