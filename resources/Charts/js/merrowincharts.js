/* Merrowin chart renderer.
 *
 * Draws the charts of the chart page from the chart files the charts window writes: the element
 * with the id "chart" names the dashboard file in its data-xmlfile attribute; the dashboard
 * stacks the chart views, and each chart file declares its series (spline lines and bars with
 * their points), its axes (range, step, title), its tooltips and its bar hover colour. Points
 * without a value leave a gap. The plot area is lined up with the page's month row, so the day
 * table and the month cells stand under their points. The month row shows a caption only where it
 * fits. The charts take the height the window leaves beside the page's other rows and follow the
 * window when it is resized; a window too low for them makes the page scroll.
 *
 * What was drawn is kept in window.merrowinCharts for whoever looks at the page from outside.
 */
(function ($) {
    "use strict";

    var state = { ready: false, error: null, charts: [], months: null, size: null };
    window.merrowinCharts = state;

    var DEFAULT_COLOR = "#00A0DB";
    // The least height of one chart that still shows its scales readably.
    var MIN_CHART_HEIGHT = 80;
    // The room a caption keeps beside it.
    var CAPTION_GAP = 4;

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

    // With `measure`, the chart's frame alone (its axes and margins, no points): where its plot
    // area falls does not depend on the points, and years of days take a while to draw.
    function drawChart(holder, chart, margin, range, measure) {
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
            var yaxis = axisIndex(s.axis);
            if (measure) {
                data.push({ yaxis: yaxis, data: [] });
                return;
            }
            var values = s.points.map(function (p) { return p.y; });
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

    // Draws a chart so that its plot area spans the month row, and its days stand where the page
    // puts them: on a page with a day table each point over its day's column, elsewhere each day
    // over its share of the month row. The plot's own box is whole pixels, so the days are placed
    // by the x range against the box the plot really took.
    // The frame is measured first; the chart is drawn once, where it belongs.
    function drawAligned(holder, chart) {
        var plot = drawChart(holder, chart, 0, null, true);
        var months = $("#months");
        if (months.length === 0 || months.outerWidth() === 0)
            return drawChart(holder, chart, 0, null);
        var offset = plot.getPlotOffset();
        var rowLeft = months.offset().left;
        var rowRight = rowLeft + months.outerWidth();
        var margin = {
            left: Math.max(0, Math.round(rowLeft - holder.offset().left - offset.left)),
            right: Math.max(0, Math.round(holder.offset().left + holder.outerWidth() - rowRight - offset.right)),
            top: 0,
            bottom: 0
        };
        var drawnMargin = 0;
        if (margin.left > 0 || margin.right > 0) {
            drawnMargin = margin;
            plot = drawChart(holder, chart, margin, null, true);
        }

        // Where x = 0 and x = count - 1 fall on the page.
        var count = pointCount(chart);
        var cells = $("#tools tr.grid td");
        var x0, x1;
        if (count > 1 && cells.length === count && cells.first().outerWidth() > 0) {
            var first = cells.first(), last = cells.last();
            x0 = first.offset().left + first.outerWidth() / 2;
            x1 = last.offset().left + last.outerWidth() / 2;
        } else {
            var day = (rowRight - rowLeft) / Math.max(1, count);
            x0 = rowLeft + day / 2;
            x1 = rowRight - day / 2;
        }
        var scale = count > 1 ? (x1 - x0) / (count - 1) : rowRight - rowLeft;
        if (!(scale > 0))
            return drawChart(holder, chart, drawnMargin, null);
        var boxLeft = holder.offset().left + plot.getPlotOffset().left;
        var min = -(x0 - boxLeft) / scale;
        var range = { min: min, max: min + plot.width() / scale };
        var axis = plot.getAxes().xaxis;
        if (Math.abs(axis.min - range.min) * scale < 0.1 && Math.abs(axis.max - range.max) * scale < 0.1)
            return drawChart(holder, chart, drawnMargin, null);
        return drawChart(holder, chart, margin, range);
    }

    function summary(chart, plot, holder) {
        var axis = plot.getAxes().xaxis;
        var boxLeft = holder.offset().left + plot.getPlotOffset().left;
        return {
            series: chart.series.map(function (s) {
                return {
                    name: s.name, type: s.type, color: s.color, points: s.points.length,
                    values: s.points.filter(function (p) { return p.y !== null; }).length
                };
            }),
            plotWidth: plot.width(),
            plotHeight: plot.height(),
            plotLeft: plot.getPlotOffset().left,
            // Where on the page the first day's share of the plot begins, and how wide a day is.
            dayLeft: boxLeft + axis.p2c(-0.5),
            dayWidth: axis.p2c(0.5) - axis.p2c(-0.5)
        };
    }

    function fail(container, what) {
        state.error = "Could not read " + what;
        container.empty().append($("<p class=\"merrowin-failure\"></p>").text("The charts could not be drawn: " + what + " is missing or damaged."));
        state.ready = true;
    }

    // The height the charts may take together: what the window leaves beside the page's other
    // rows, but at least MIN_CHART_HEIGHT each. The page scrolls when that is more than the window
    // has, and only then.
    function chartsHeight(container, count) {
        $("html, body").css("overflow", "");
        container.children("div.merrowin-view").remove();
        container.css("height", "0px");
        var wrapper = document.getElementById("chart_wrapper");
        var row = document.getElementById("sample");
        var room = window.innerHeight;
        if (wrapper && row) {
            var rest = wrapper.getBoundingClientRect().height - row.getBoundingClientRect().height;
            room -= wrapper.getBoundingClientRect().top + window.pageYOffset + rest;
        }
        var least = count * MIN_CHART_HEIGHT;
        if (room < least) {
            // The window scrolls the page; the body, as high as the window, lets it run on.
            $("html").css("overflow-y", "auto");
            $("body").css("overflow", "visible");
            return least;
        }
        return Math.floor(room);
    }

    // The month cells in pixels, each edge where its share of the row ends: the browser would cut
    // each of many cells of a percent width a little short, and the shortfalls add up along the row.
    function spreadMonthCells(cells) {
        cells.css("width", "");
        var row = document.getElementById("months").getBoundingClientRect().width;
        var share = 0;
        var edge = 0;
        cells.each(function (i) {
            share += number($(this).attr("width"), 0);
            var next = i === cells.length - 1 ? row : Math.round(share / 100 * row * 64) / 64;
            this.style.width = Math.max(0, next - edge) + "px";
            edge = next;
        });
    }

    var measureContext = null;
    function textWidth(text, element) {
        if (!measureContext)
            measureContext = document.createElement("canvas").getContext("2d");
        measureContext.font = window.getComputedStyle(element).font;
        return measureContext.measureText(text).width;
    }

    // The day table's columns share its row equally (the renderer's style sheet), whatever the
    // window's width: the widths that the page gave them as it loaded, for the window it had then,
    // are taken off, and the table's texts are set smaller, a pixel at a time, until each fits its
    // column. A column wider than its share would push the page past the window's right edge.
    var DAY_TEXT_SMALLEST = 7;
    function fitDayTable() {
        var cells = $("#tools td");
        if (cells.length === 0)
            return;
        cells.css({ width: "", "font-size": "" });
        var tooWide = function () {
            return cells.toArray().some(function (cell) {
                var text = $.trim(cell.textContent);
                return text !== "" && textWidth(text, cell) > cell.clientWidth;
            });
        };
        var size = parseFloat(window.getComputedStyle(cells[0]).fontSize);
        while (size > DAY_TEXT_SMALLEST && tooWide()) {
            size = Math.max(DAY_TEXT_SMALLEST, Math.ceil(size) - 1);
            cells.css("font-size", size + "px");
        }
    }

    // The month row's captions: each month's where it fits its cell; when the whole months are too
    // narrow for theirs, each year's where it fits the cells of its months, written in the first of
    // them and running on over the others. The original captions are kept on the cells, so that a
    // wider window brings the months back.
    function fitMonthRow() {
        var cells = $("#months td");
        if (cells.length === 0)
            return null;
        spreadMonthCells(cells);
        var months = cells.map(function () {
            var cell = $(this);
            if (cell.attr("data-caption") === undefined)
                cell.attr("data-caption", cell.text());
            var caption = cell.attr("data-caption");
            return {
                cell: cell,
                caption: caption,
                year: caption.slice(-4),
                room: this.getBoundingClientRect().width
            };
        }).get();
        var fits = function (text, room) { return textWidth(text, cells[0]) + CAPTION_GAP <= room; };
        // The first and the last month may be cut short by the range; the others are whole.
        var monthsFit = months.every(function (m, i) {
            return i === 0 || i === months.length - 1 || fits(m.caption, m.room);
        });
        var shown = [];
        var runs = [];
        months.forEach(function (m) {
            var last = runs[runs.length - 1];
            if (!monthsFit && last && last.text === m.year) {
                last.room += m.room;
            } else {
                runs.push({ cell: m.cell, text: monthsFit ? m.caption : m.year, room: m.room });
            }
        });
        cells.text("").removeClass("merrowin-year");
        runs.forEach(function (run) {
            if (!fits(run.text, run.room))
                return;
            run.cell.text(run.text);
            if (!monthsFit)
                run.cell.addClass("merrowin-year");
            shown.push({ text: run.text, need: textWidth(run.text, cells[0]), room: run.room });
        });
        return { mode: monthsFit ? "months" : "years", captions: shown };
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
        var total = chartsHeight(container, charts.length);
        container.css("height", total + "px");
        fitDayTable();
        state.months = fitMonthRow();
        state.charts = charts.map(function (chart) {
            var share = parseFloat(chart.height);
            var height = Math.floor(total * (isNaN(share) ? 1 / charts.length : share / 100));
            var holder = $("<div class=\"merrowin-view\"></div>").css({ width: "100%", height: height + "px" }).appendTo(container);
            return summary(chart.read, drawAligned(holder, chart.read), holder);
        });
        state.size = window.innerWidth + "x" + window.innerHeight;
        state.ready = true;
        var resizeTimer = null;
        $(window).off("resize.merrowin").on("resize.merrowin", function () {
            clearTimeout(resizeTimer);
            resizeTimer = setTimeout(function () { drawAll(container, charts); }, 100);
        });
    }

    // The renderer's style sheet is in place before anything is measured.
    $(function () {
        var started = false;
        var start = function () {
            if (!started) {
                started = true;
                render();
            }
        };
        $("<link rel=\"stylesheet\" type=\"text/css\" href=\"styles/style.css\" />").on("load error", start).appendTo("head");
    });
})(jQuery);
