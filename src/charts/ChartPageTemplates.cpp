/*
 * Holds the texts of the chart page files as raw string literals and builds a new QString from
 * them on each call. The HTML page names the dashboard file, and the dashboard pulls in the two
 * chart files by name, so those names tie the texts together. Two page variants share one top: one
 * adds a clickable day table, the other shows charts alone. The page script reads variables and
 * elements that the day-table page declares, and the style sheet's ids and classes must agree with
 * both. Words between number signs are placeholders for the caller to replace.
 */
#include "charts/ChartPageTemplates.h"

// The templates are kept here with line feeds for reading; their lines are separated by carriage
// returns when handed out.

namespace ChartPageTemplates {

namespace {

// The replacement works in place, so it runs on a copy and leaves the parameter alone. A carriage
// return counts as a line end or white space in HTML, XML, CSS and JavaScript, so the meaning
// stays the same.
QString fromTemplate(const QString& text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char('\r'));
}

// The frame both chart pages share: the head (the day-table page also loads its scripts there),
// the legend row and the chart row (the charts-only page loads jQuery for the renderer there).
QString pageTop(bool dayTable)
{
    // The raw strings need a delimiter such as TPL: a plain one would end at a closing bracket
    // followed by a quote, which the Rgb colours in the chart texts contain. They are read as
    // Latin-1, one character per byte, so keep them to ASCII.
    static const char* const head = R"TPL(<html xmlns="http://www.w3.org/1999/xhtml">
	<head>
		<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />
		<link href="styles/popstyle.css" rel="stylesheet" type="text/css" media="screen" />
)TPL";
    // jQuery must stand before main.js, which calls it while loading. The charts-only page gets
    // neither here, as it lacks the pop-ups and variables main.js works with.
    static const char* const headScripts =
        R"TPL(		<script src="js/jquery.js" type="text/javascript"></script>
		<script src="js/main.js" type="text/javascript"></script>
)TPL";
    // The chart element names the dashboard file, which must stay equal to the first entry of
    // ChartPageFiles::Names(). Legend words between number signs give way to the user's titles,
    // while "Notes Recorded" stays as written.
    static const char* const rowsTop = R"TPL(		<title>Merrowin Charts</title>
	</head>
	<body marginheight="0" marginwidth="0">
		<div id="mybody">
			<div id="chart_body">
				<table id="chart_wrapper" border="0">
					<tr>
						<td>
							<div id="merrowin_chart">
								<table id="symbols">
									<tr>
										<td><div class="bar1"></div></td>
										<td class="gap">#Your Mood#</td>
										<td><div class="bar2"></div></td>
										<td class="gap">#How You Coped#</td>
										<td><div class="bar3"></div></td>
										<td class="gap">#Sleep Quality#</td>
										<td style="width: 20px;"><img src="images/capsule.gif" width="14" height="14" /></td>
										<td class="gap">#Medicine Taken#</td>
									</tr>
									<tr>
										<td><div class="bar4"></div></td>
										<td class="gap">#Sleep Hours#</td>
										<td><div class="bar5"></div></td>
										<td class="gap">#Exercise#</td>
										<td>&nbsp;</td>
										<td class="gap">&nbsp;</td>
										<td><img src="images/pen.gif" width="14" height="14" /></td>
										<td class="gap">Notes Recorded</td>
									</tr>
								</table>
							</div>
						</td>
					</tr>
					<tr style="height:100%;">
						<td id="sample">
							<div id="___CONTAINER___Nchart__0">
								<div id="chart" data-xmlfile="popmaincharts.xml" style="width:100%;height:100%;">
)TPL";
    // Without the head scripts nothing has loaded jQuery yet, and the plotting script that follows
    // needs it. The day-table page leaves this out, so jQuery is loaded once there too.
    static const char* const containerJQuery =
        R"TPL(									<script src="js/jquery.js" type="text/javascript"></script>
)TPL";
    // Closes the chart row but leaves the wrapper table, the two outer divisions, the body and the
    // document open. Each page text must add its own row and then close them.
    static const char* const rowsEnd =
        R"TPL(									<script src="js/jquery.flot.js" type="text/javascript"></script>
									<script src="js/merrowincharts.js" type="text/javascript"></script>
								</div>
							</div>
						</td>
					</tr>
)TPL";
    return QString::fromLatin1(head) + (dayTable ? QString::fromLatin1(headScripts) : QString()) +
           QString::fromLatin1(rowsTop) + (dayTable ? QString() : QString::fromLatin1(containerJQuery)) +
           QString::fromLatin1(rowsEnd);
}

} // namespace

// Stacks the mood chart above the sleep chart, each with the full width and half the height.
QString Dashboard()
{
    // The sources are bare names resolved relative to the HTML page, so the XML files must lie
    // beside popcharts.html. A rename has to be made both here and in ChartPageFiles::Names().
    return fromTemplate(QString::fromLatin1(R"TPL(<anychart>
	<settings>
		<xml_resources path="./" path_type="relativeToHTML" />
		<animation enabled="True" />
	</settings>
	<margin all="0" />
	<dashboard>
		<view type="Dashboard">
			<title enabled="false" padding="0">
				<text></text>
			</title>
			<margin all="0" />
			<background enabled="false">
				<border enabled="false" />
				<inside_margin all="0" />
			</background>
			<vbox width="100%" height="100%">
				<margin all="0" />
				<view source_mode="externalData" source="popfirstcharts.xml" type="Chart" width="100%" height="50%">
					<margin all="0" />
				</view>
				<view source_mode="externalData" source="popsecondcharts.xml" type="Chart" width="100%" height="50%">
					<margin all="0" />
				</view>
			</vbox>
		</view>
	</dashboard>
</anychart>)TPL"));
}

// Draws two rating lines and the exercise bars over the same columns with two scales: y2 runs from
// 0 to 10 for the ratings, y3 from 0 to 60 for exercise.
QString FirstChart()
{
    // The name bar_style1 must stay, since Series::add writes it into the bar points; it changes
    // their fill under the mouse. Two colours repeat the legend's in the style sheet: #C01F25 is
    // rgb(192,31,37) of bar1 and #505C72 is rgb(80,92,114) of bar5.
    return fromTemplate(QString::fromLatin1(R"TPL(<?xml version="1.0" encoding="UTF-8"?>
<anychart>
	<charts>
		<chart>
			<data>
				<series type="Spline" name="Your Mood" y_axis="y2" color="#C01F25">

#MOODDATAHERE#
				</series>
				<series type="Spline" name="How You Coped" y_axis="y2" color="#B8B8B8">

#COPEDDATAHERE#
				</series>
				<series type="Bar" name="Exercise" y_axis="y3" color="#505C72">

#EXERCDATAHERE#
				</series>
			</data>
			<chart_settings>
				<chart_background enabled="false">
					<border enabled="false" />
					<inside_margin all="5" />
					<border type="Solid" color="#CCCCCC" thickness="1" />
					<corners type="Square" />
					<effects enabled="false" />
				</chart_background>
				<title enabled="false" />
				<axes>
					<extra>
						<y_axis name="y3">
							<scale minimum="0" maximum="60" base_value="0" major_interval="10" />
							<labels align="Inside">
								<format>{%Value}{numDecimals:0}</format>
							</labels>
							<title enabled="true" rotation="180">
								<font size="11" />
								<text>#Exercise#</text>
							</title>
						</y_axis>
					</extra>
					<y_axis enabled="True" name="y2">
						<scale minimum="0" maximum="10" base_value="0" major_interval="2" />
						<labels align="Outside">
							<format>{%Value}{numDecimals:0}</format>
						</labels>
						<title enabled="true">
							<font size="11" />
							<text>#Coped/Mood#</text>
						</title>
					</y_axis>
					<x_axis>
						<labels enabled="false" />
						<title enabled="false" />
					</x_axis>
				</axes>
			</chart_settings>
			<data_plot_settings>
				<interactivity selectable="false" />
				<bar_series group_padding="0.3">
					<tooltip_settings enabled="true">
						<format>{%SeriesName}: {%Value}{numDecimals:0}
						</format>
					</tooltip_settings>
				</bar_series>
				<line_series>
					<tooltip_settings enabled="true">
						<format>{%SeriesName}: {%Value}{numDecimals:0}
						</format>
					</tooltip_settings>
					<line_style>
						<line thickness="3" />
					</line_style>
				</line_series>
			</data_plot_settings>
			<styles>
				<bar_style name="bar_style1">
					<states>
						<hover>
							<fill enabled="true" type="solid" color="Rgb(96,109,140)" />
						</hover>
					</states>
				</bar_style>
			</styles>
		</chart>
	</charts>
</anychart>)TPL"));
}

// Pairs the sleep rating, a line on the 0 to 10 scale, with bars for the hours on a scale that
// ends at 12.
QString SecondChart()
{
    // The bars' tooltip keeps one decimal, so 7.5 hours reads as 7.5, while axis labels and
    // ratings are shown whole. The bar colour #EF6A24 equals rgb(239,106,36) of the legend's bar4,
    // so change both together.
    return fromTemplate(QString::fromLatin1(R"TPL(<?xml version="1.0" encoding="UTF-8"?>
<anychart>
	<charts>
		<chart>
			<data>
				<series type="Spline" name="Sleep Quality" y_axis="y2">

#QUALITYDATAHERE#
				</series>
				<series type="Bar" name="Sleep Hours" y_axis="y3" color="#EF6A24">

#HOURSDATAHERE#
				</series>
			</data>
			<chart_settings>
				<chart_background enabled="false">
					<border enabled="false" />
					<inside_margin all="5" />
					<border type="Solid" color="#CCCCCC" thickness="1" />
					<corners type="Square" />
					<effects enabled="false" />
				</chart_background>
				<title enabled="false" />
				<axes>
					<extra>
						<y_axis enabled="True" name="y3">
							<scale minimum="0" maximum="12" base_value="0" major_interval="2" />
							<labels align="Inside">
								<format>{%Value}{numDecimals:0}</format>
							</labels>
							<title enabled="true" rotation="180">
								<font size="11" />
								<text>#Sleep Hours#</text>
							</title>
						</y_axis>
					</extra>
					<y_axis name="y2">
						<scale minimum="0" maximum="10" base_value="0" major_interval="2" />
						<labels align="Outside">
							<format>{%Value}{numDecimals:0}</format>
						</labels>
						<title enabled="true">
							<font size="11" />
							<text>#Sleep Quality#</text>
						</title>
					</y_axis>
					<x_axis>
						<title enabled="false" />
						<labels enabled="false" />
					</x_axis>
				</axes>
			</chart_settings>
			<data_plot_settings>
				<interactivity selectable="false" />
				<bar_series group_padding="0.3">
					<tooltip_settings enabled="true">
						<format>{%SeriesName}: {%Value}{numDecimals:1}
						</format>
					</tooltip_settings>
				</bar_series>
				<line_series>
					<tooltip_settings enabled="true">
						<format>{%SeriesName}: {%Value}{numDecimals:0}
						</format>
					</tooltip_settings>
					<line_style>
						<line thickness="3" />
					</line_style>
				</line_series>
			</data_plot_settings>
			<styles>
				<bar_style name="bar_style1">
					<states>
						<hover>
							<fill enabled="true" type="solid" color="Rgb(243,115,52)" />
						</hover>
					</states>
				</bar_style>
			</styles>
		</chart>
	</charts>
</anychart>)TPL"));
}

// The inline scripts stand after the elements they touch, because they run as soon as the browser
// reaches them.
QString DayTablePage()
{
    // The first script shows the table before measuring it, as a hidden element has an offsetWidth
    // of 0. It shares out whole pixels: 1003 over 31 cells give 32 each with 11 left, so the first
    // 11 get 33. Without cells it returns before dividing by zero. The last script hides the
    // symbols, then shows those with an entry. Ids count from 1 and arrays from 0, so data[4]
    // shows arrow5; gaps in the arrays are undefined, which the test against null also catches.
    return fromTemplate(pageTop(true) + QString::fromLatin1(R"TPL(					<tr>
						<td>
							<table border="0">
								<tr>
									<td style="width:68px;">
										<table border="0">
											<tr style="height:20px;"><td>&nbsp;</td></tr>
										</table>
										<table border="0">
											<tr style="height:20px;"><td>&nbsp;</td></tr>
											<tr style="height:20px;"><td>&nbsp;</td></tr>
											<tr style="height:20px;"><td>&nbsp;</td></tr>
											<tr style="height:20px;"><td>&nbsp;</td></tr>
											<tr style="height:20px;"><td><span style="font-size: 8pt">More</span>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td></tr>
										</table>
									</td>
									<td width="100%">
										<table id="months" border="0" width="100%">
											<tr style="height:20px;">
#MONTHVALUESHERE#
											</tr>
										</table>
										<table id="tools" border="0" width="100%" style="display: none;">
											<tr class="grid" style="height:20px;">
#DAYVALUESHERE#
											</tr>
											<tr style="height:20px;">
#WEEKVALUESHERE#
											</tr>
											<tr style="height:20px;">
#ALLPENCILSHERE#
											</tr>
											<tr style="height:20px;">
#ALLCAPSULESHERE#
											</tr>
											<tr style="height:20px;">
#ALLARROWSHERE#
											</tr>
										</table>
									</td>
									<td style="width: 62px;">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>
								</tr>
							</table>
						</td>
					</tr>
				</table>
				<script type="text/javascript">
					(function () {
						var tools = document.getElementById("tools");
						tools.style.display = "";
						var cells = $("#tools tr.grid td");
						var count = cells.length;
						if (count == 0) return;
						var width = tools.offsetWidth;
						var rest = width % count;
						var cellWidth = (width - rest) / count;
						cells.each(function (i) { this.style.width = (i < rest ? cellWidth + 1 : cellWidth) + "px"; });
					})();
				</script>
			</div>
			<script type="text/javascript">
				var show_id = null;
				var holding = false;
				var maxday = #COUNTOFDAYS#;
				var data = new Array();
				var pdata = new Array();
#ALLDATAHERE#
			</script>
			<script type="text/javascript">
				$(".arrow").css("visibility", "hidden");
				$(".pen").css("visibility", "hidden");
				for (var n = 0; n < data.length; n++)
					if (data[n] != null) $("#arrow" + (n + 1)).css("visibility", "visible");
				for (var n = 0; n < pdata.length; n++)
					if (pdata[n] != null) $("#pen" + (n + 1)).css("visibility", "visible");
			</script>
			<div id="dialog" class="dialog"><div id="d_content"></div></div>
			<div id="pdialog" class="pdialog"><div id="pd_content"></div></div>
		</div>
	</body>
</html>)TPL"));
}

// Has the legend and charts of the other page but only the month placeholder below them, so there
// are no day rows, pop-ups or script data to fill.
QString ChartsOnlyPage()
{
    return fromTemplate(pageTop(false) + QString::fromLatin1(R"TPL(					<tr>
						<td>
							<table border="0">
								<tr>
									<td style="width: 62px;">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>
									<td width="100%">
										<table id="months" border="0" width="100%">
											<tr style="height:20px;">
#MONTHVALUESHERE#
											</tr>
										</table>
									</td>
									<td style="width: 62px;">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>
								</tr>
							</table>
						</td>
					</tr>
				</table>
			</div>
		</div>
	</body>
</html>)TPL"));
}

// Image paths begin with ../ because a style sheet resolves them from its own folder, whereas the
// page names images/ directly.
QString StyleSheet()
{
    // The height of 100% is repeated from html down to the chart wrapper, since a percentage
    // height needs a parent whose height is known. The page script reads the dialogs' width and
    // height to place them, so new sizes here also move the pop-ups.
    return fromTemplate(QString::fromLatin1(R"TPL(html, body {
	width: 100%;
	height: 100%;
	padding: 0;
	margin: 0;
	overflow: hidden;
	background-color: White;
	text-align: center;
	font-family: Arial, Helvetica, sans-serif;
}
#mybody {
	width: 100%;
	height: 100%;
	margin: auto;
}
#merrowin_chart {
	height: 50px;
	z-index: 100;
}
#merrowin_chart #print_btn {
	float: left;
}
#merrowin_chart #print_btn input {
	width: 80px;
	margin: 20px 0 0 45px;
}
#merrowin_chart #symbols {
	font-size: 8pt;
	float: right;
	margin: 10px 0 0 0;
}
#merrowin_chart #symbols .gap {
	border-right: 15px solid #FFFFFF;
}
#merrowin_chart #symbols .bar1 {
	background: rgb(192,31,37);
	display: block;
	width: 40px;
	height: 5px;
	margin: auto;
	overflow: hidden;
}
#merrowin_chart #symbols .bar2 {
	background: rgb(192,192,192);
	display: block;
	width: 40px;
	height: 5px;
	margin: auto;
	overflow: hidden;
}
#merrowin_chart #symbols .bar3 {
	background: rgb(0,160,219);
	display: block;
	width: 40px;
	height: 5px;
	margin: auto;
	overflow: hidden;
}
#merrowin_chart #symbols .bar4 {
	background: rgb(239,106,36);
	display: block;
	width: 40px;
	height: 10px;
	margin: auto;
	overflow: hidden;
}
#merrowin_chart #symbols .bar5 {
	background: rgb(80,92,114);
	display: block;
	width: 40px;
	height: 10px;
	margin: auto;
	overflow: hidden;
}
#months td {
	font-size: 8pt;
	text-align: left;
}
#tools {
	width: 100%;
}
#tools td {
	font-size: 8pt;
	text-align: center;
}
#tools td a, #tools td a:hover {
	border: 0;
	text-decoration: none;
}
#tools td .pic {
	width: 14px;
	height: 14px;
}
#tools td div {
	margin: auto;
	width: 34px;
	height: 15px;
}
#tools td .icon {
	float: left;
	display: block;
	width: 14px;
	height: 14px;
}
#tools td .for_print {
	display: none;
}
.arrow {
	display: block;
	height: 14px;
	width: 14px;
	margin: auto;
	background: url(../images/arrow.gif);
}
.for_print_arrow {
	display: none;
	height: 14px;
	width: 14px;
	margin: auto;
	background: url(../images/arrow.gif);
}
#dialog {
	width: 180px;
	height: 300px;
	border: 2px solid #666666;
	background: #FFFFFF;
	margin: 0;
	padding: 23px 5px;
	position: absolute;
	z-index: 20000;
	display: none;
	font-size: 9pt;
}
#dialog p {
	margin-top: 0;
}
#dialog #d_content {
	display: block;
	margin: 0;
	padding: 0;
	height: 290px;
	overflow: auto;
	text-align: center;
}
#pdialog {
	width: 216px;
	height: 255px;
	border: 2px solid #666666;
	background: #FFFFFF;
	margin: 0;
	padding: 23px 5px;
	position: absolute;
	z-index: 20000;
	display: none;
	font-size: 9pt;
}
#pdialog p {
	margin-top: 0;
}
#pdialog #pd_content {
	display: block;
	margin: 0;
	padding: 0;
	height: 246px;
	overflow: auto;
	text-align: left;
}
.pen {
	background: url(../images/pen.gif);
	background-position: center;
	margin: auto;
	height: 14px;
	width: 14px;
	display: block;
}
#chart_body {
	width: 100%;
	height: 100%;
	display: block;
}
#chart_wrapper, #___CONTAINER___Nchart__0, #chart__0 {
	width: 100%;
	height: 100%;
})TPL"));
}

// Binds its handlers once the document is ready, when the arrows and pens exist. It is loaded
// before the page declares data, pdata, maxday, show_id and holding, which works because the
// handlers read them only when the user clicks or moves the mouse.
QString PageScript()
{
    // Cutting the prefix from an id gives the array position: arrow5 becomes 4. The link inside an
    // arrow has no id and is passed over. Each ### mark is filled with a heading that opens the
    // paragraph closed after the text. Pop-ups sit above the click: at y 500 a height of 300 gives
    // a top of 140, and negative results become 0. The holding flag keeps the opening click, which
    // also reaches the document handler, from closing the pop-up at once.
    return fromTemplate(QString::fromLatin1(R"TPL($(document).ready(function () {
	$(".arrow").click(function (e) {
		e.preventDefault();
		if (!this.id)
			return;
		var x = document.body.scrollLeft + e.clientX;
		var y = document.body.scrollTop + e.clientY;
		var index = parseInt(this.id.substring(5), 10) - 1;
		if (this.id == show_id)
			return;
		if (data[index]) {
			var text = "";
			if (data[index].stratediesused != null && $.trim(data[index].stratediesused) != "")
				text += "###Strategies###" + data[index].stratediesused + "</p>";
			if (data[index].triggers != null && $.trim(data[index].triggers) != "")
				text += "###Triggers###" + data[index].triggers + "</p>";
			if (data[index].symptoms != null && $.trim(data[index].symptoms) != "")
				text += "###Symptoms###" + data[index].symptoms + "</p>";
			$("#d_content").html(text);
		}
		var dialog = $("#dialog");
		dialog.css({ top: Math.max(0, y - dialog.height() - 60), left: Math.max(0, x - dialog.width() / 2) });
		show_id = this.id;
		dialog.show();
	});
	$(".pen").click(function (e) {
		e.preventDefault();
		if (!this.id)
			return;
		var x = document.body.scrollLeft + e.clientX;
		var y = document.body.scrollTop + e.clientY;
		var index = parseInt(this.id.substring(3), 10) - 1;
		if (this.id == show_id)
			return;
		if (pdata[index])
			$("#pd_content").html("<p>" + pdata[index] + "</p>");
		var dialog = $("#pdialog");
		var left = x - dialog.width() / 2;
		if (index == 0)
			left += dialog.width() / 6;
		else if (index == maxday)
			left -= dialog.width() / 3;
		else if (index == maxday - 1)
			left -= dialog.width() / 5;
		dialog.css({ top: Math.max(0, y - dialog.height() - 60), left: Math.max(0, left) });
		show_id = this.id;
		dialog.show();
	});
	$("#dialog, #pdialog, .arrow, .pen").mouseover(function () { holding = true; });
	$("#dialog, #pdialog, .arrow, .pen").mouseout(function () { holding = false; });
	$(document).click(function () {
		if (!holding) {
			$("#dialog").hide();
			$("#pdialog").hide();
			show_id = null;
		}
	});
});)TPL"));
}

} // namespace ChartPageTemplates
